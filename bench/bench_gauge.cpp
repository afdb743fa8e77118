// Times one progress update of the gauge (copy of the buffer, white columns,
// frame, immediate repaint) on a shown window, and one gradient painting.
#include "app/GaugeDrawing.h"
#include "app/PictureBox.h"

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

// The mean over calls. The loop's own cost is included, and step receives the call index.
template <typename Step> double microsecondsPerCall(int calls, Step step)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        step(i);
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / calls;
}

} // namespace

int main(int argc, char** argv)
{
    // An offscreen platform unless one is already chosen, so the benchmark runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    QWidget panel;
    panel.resize(380, 380);
    // Buffer and gauge share one geometry. UseAsDrawingSurface then gives each a 137 x 25 image,
    // as the printed label says.
    app::PictureBox buffer(&panel);
    app::PictureBox gauge(&panel);
    for (app::PictureBox* box : { &buffer, &gauge }) {
        box->setGeometry(232, 304, 137, 25);
        box->UseAsDrawingSurface(qRgb(255, 255, 255));
    }
    // The panel is shown and events are processed before timing, so each Refresh in the updates
    // paints a widget that is on screen.
    panel.show();
    QApplication::processEvents();

    constexpr int kGradients = 2000;
    constexpr int kUpdates = 20000;
    // The gradients run first, so the updates copy a fully painted buffer. The first UpdateGauge
    // hides the buffer, and it stays hidden.
    const double gradient = microsecondsPerCall(kGradients, [&](int) { app::gauge::DrawGradient(buffer, 100); });
    // i % 101 cycles the percent through 0, 1, …, 100 and back, so every mark is timed.
    const double update = microsecondsPerCall(kUpdates, [&](int i) { app::gauge::UpdateGauge(buffer, gauge, (i % 101) * 1.0); });

    std::printf("platform %s, gauge 137 x 25\n", qPrintable(QApplication::platformName()));
    std::printf("DrawGradient(100): %.1f us per call (%d calls)\n", gradient, kGradients);
    std::printf(
        "UpdateGauge (copy, white columns, frame, repaint): %.1f us per call (%d calls, percent 0 to 100)\n", update, kUpdates);
    return 0;
}
