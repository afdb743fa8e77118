// Every test program runs with an application object, headless.
#include "app/Fonts.h"
#include "os/Environment.h"
#include "os/Program.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::LoadFonts();
    // The program's folder is where the build put the programs it starts, and
    // a program end that no test asked for fails the test instead of quietly
    // ending the test program with success.
    os::SetAppPathForTesting(QStringLiteral(LORVANE_BIN_DIR));
    os::SetEndHandler([] { ADD_FAILURE() << "the program ended (os::End)"; });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
