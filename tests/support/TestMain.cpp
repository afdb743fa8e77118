#include "TestMain.h"

#include "app/Fonts.h"
#include "os/Environment.h"
#include "os/Program.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace testsupport {

int RunTests(int argc, char** argv)
{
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

} // namespace testsupport
