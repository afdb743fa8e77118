// The real-display tests: the application runs on Qt's xcb platform, on an
// Xvfb server that this program starts for itself and ends at its exit.
#include "TestMain.h"
#include "XServer.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstring>
#include <optional>

int main(int argc, char** argv)
{
    // Listing the tests (the build does, to register them) needs no server.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;

    std::optional<testsupport::XServer> server;
    if (!listing) {
        server.emplace();
        testsupport::SetApplicationServer(&*server);
    }
    if (server && server->running()) {
        qputenv("DISPLAY", server->display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        // The look must not depend on the desktop the tests were started from.
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("QT_QPA_PLATFORMTHEME");
        qunsetenv("QT_STYLE_OVERRIDE");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // the tests skip or fail, saying why
    }
    const int result = testsupport::RunTests(argc, argv);
    testsupport::SetApplicationServer(nullptr);
    return result;
}
