/*
 * Starts a private Xvfb, reading its display number from the server's first output line, and on
 * request openbox with a configuration folder of its own; both run as ChildProcess objects that
 * the XServer owns and drops when it goes. The other members run X tools (xwd, xdotool, xwininfo)
 * against that display through RunProgram and parse their output. running() turns true only once a
 * display number was read, so the tool calls need a constructor that succeeded. A file-wide
 * pointer holds the application's server, and DifferentPixels compares two pictures.
 */
#include "XServer.h"

#include "XwdImage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace testsupport {
namespace {

// Both limits are in milliseconds: kStartMs for Xvfb's display number and openbox's ready file,
// kToolMs for each X tool to finish.
constexpr int kStartMs = 10000;
constexpr int kToolMs = 10000;

// Set and read only through SetApplicationServer and ApplicationServer; it does not own the
// server.
XServer* g_applicationServer = nullptr;

int fieldOf(const QString& text, const QString& label)
{
    // Matches e.g. "Width: 640" as 640; the minus sign admits negative positions, and a missing
    // label gives -1.
    const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

XServer::XServer(QSize screen)
    : m_screen(screen)
    , m_xvfb(std::make_unique<ChildProcess>())
{
    const QString size = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height());
    // -displayfd 1: the server picks a free display and writes its number to
    // its standard output once it accepts clients. -noreset keeps it as it is
    // when its last client leaves between two steps of a test.
    if (!m_xvfb->start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                QStringLiteral("-noreset"), QStringLiteral("-screen"), QStringLiteral("0"), size },
            {}, true)) {
        // missing() tells a program that could not be found apart from one that failed to start,
        // so a test can skip only in the first case.
        m_xvfbMissing = m_xvfb->missing();
        m_failure = m_xvfbMissing ? QStringLiteral("Xvfb is not installed") : QStringLiteral("Xvfb could not be started");
        return;
    }
    // Waits up to kStartMs for the first line; e.g. "5\n" trims to "5" and becomes the display
    // ":5".
    const QByteArray number = m_xvfb->readLine(kStartMs).trimmed();
    bool ok = false;
    number.toInt(&ok);
    // An empty or non-numeric line leaves m_display empty, so running() stays false.
    if (!ok) {
        m_failure = QStringLiteral("Xvfb named no display (it wrote \"%1\")").arg(QString::fromLocal8Bit(number));
        m_xvfb->stop();
        return;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number);
}

XServer::~XServer()
{
    // The window manager is stopped before the server it is a client of.
    stopWindowManager();
    if (m_xvfb)
        m_xvfb->stop();
}

QStringList XServer::environment() const
{
    return { QStringLiteral("DISPLAY=") + m_display, QStringLiteral("QT_QPA_PLATFORM=xcb") };
}

bool XServer::startWindowManager()
{
    // A second call while openbox runs does nothing and succeeds.
    if (windowManagerRunning())
        return true;
    if (!running())
        return false;
    m_windowManager = std::make_unique<ChildProcess>();
    // openbox names itself on the root window early in its start-up, but
    // drops the windows mapped before its start-up ends; the command given
    // with --startup runs once it handles them, and leaves a file behind.
    const QString ready = m_home.filePath(QStringLiteral("ready"));
    // A ready file left from an earlier start would end the wait below at once.
    QFile::remove(ready);
    // XDG_CONFIG_HOME points at the empty temporary folder, so openbox finds no user configuration
    // and runs with its defaults.
    const QStringList env { QStringLiteral("DISPLAY=") + m_display, QStringLiteral("XDG_CONFIG_HOME=") + m_home.path() };
    if (!m_windowManager->start(QStringLiteral("openbox"),
            { QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("touch ") + ready }, env)) {
        m_failure = m_windowManager->missing() ? QStringLiteral("openbox is not installed")
                                               : QStringLiteral("openbox could not be started");
        m_windowManager.reset();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // Polls every 10 ms, and stops early once wait(0) reports an end or started() is false, since
    // the ready file would then never appear.
    while (timer.elapsed() < kStartMs) {
        if (QFile::exists(ready))
            return true;
        if (m_windowManager->wait(0) != -1 || !m_windowManager->started())
            break;
        QThread::msleep(10);
    }
    // Reached when time ran out or openbox ended; dropping the process leaves
    // windowManagerRunning() false.
    m_failure = QStringLiteral("openbox did not take the screen");
    m_windowManager.reset();
    return false;
}

void XServer::stopWindowManager()
{
    m_windowManager.reset();
}

QImage XServer::screenshot() const
{
    if (!running())
        return {};
    const ProgramResult shot = RunProgram(QStringLiteral("xwd"),
        { QStringLiteral("-display"), m_display, QStringLiteral("-root"), QStringLiteral("-silent") }, kToolMs);
    // A failed xwd gives a null image, as a server that is not running does.
    return shot.exitCode == 0 ? ReadXwd(shot.output) : QImage();
}

QString XServer::screenshotCommand(const QString& file) const
{
    // The file name goes inside single quotes for the shell, so a name with spaces stays one
    // argument.
    return QStringLiteral("xwd -display %1 -root -silent -out '%2'").arg(m_display, file);
}

QImage XServer::readScreenshot(const QString& file)
{
    QFile dump(file);
    if (!dump.open(QIODevice::ReadOnly))
        return {};
    return ReadXwd(dump.readAll());
}

bool XServer::xdotool(const QStringList& arguments) const
{
    // environment() puts xdotool on this display; false also when the server is not running.
    return running() && RunProgram(QStringLiteral("xdotool"), arguments, kToolMs, environment()).exitCode == 0;
}

QRect XServer::windowArea(WId window) const
{
    const ProgramResult info = RunProgram(QStringLiteral("xwininfo"),
        { QStringLiteral("-display"), m_display, QStringLiteral("-id"), QString::number(window) }, kToolMs);
    if (info.exitCode != 0)
        return {};
    const QString text = QString::fromLocal8Bit(info.output);
    const int x = fieldOf(text, QStringLiteral("Absolute upper-left X"));
    const int y = fieldOf(text, QStringLiteral("Absolute upper-left Y"));
    const int width = fieldOf(text, QStringLiteral("Width"));
    const int height = fieldOf(text, QStringLiteral("Height"));
    // A missing Width or Height (-1 from fieldOf) or a zero size gives an empty rectangle.
    if (width <= 0 || height <= 0)
        return {};
    return QRect(x, y, width, height);
}

XServer* ApplicationServer()
{
    return g_applicationServer;
}

void SetApplicationServer(XServer* server)
{
    g_applicationServer = server;
}

qsizetype DifferentPixels(const QImage& a, const QImage& b, int tolerance)
{
    // With different sizes every pixel of the larger extent counts, e.g. 100x50 against 80x60
    // gives 100 * 60 = 6000.
    if (a.size() != b.size())
        return qsizetype(std::max(a.width(), b.width())) * std::max(a.height(), b.height());
    // Converting both to RGB32 makes every pixel one QRgb of the same layout; alpha is not
    // compared.
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    qsizetype count = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            // A pixel counts once when any channel differs by more than the tolerance, e.g. with
            // tolerance 2, red 10 against 13 counts and 10 against 12 does not.
            if (std::abs(qRed(l[x]) - qRed(r[x])) > tolerance || std::abs(qGreen(l[x]) - qGreen(r[x])) > tolerance
                || std::abs(qBlue(l[x]) - qBlue(r[x])) > tolerance)
                ++count;
        }
    }
    return count;
}

} // namespace testsupport
