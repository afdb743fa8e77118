/*
 * Before each display test, fails when the program has no X server or its server is not running,
 * but skips when Xvfb is missing; afterwards it stops any window manager.
 */
#include "DisplayTest.h"

namespace testsupport {

void DisplayTest::SetUp()
{
    XServer* const own = ApplicationServer();
    if (own == nullptr)
        GTEST_FAIL() << "this test program runs on no X server of its own";
    if (own->xvfbMissing())
        GTEST_SKIP() << "no real display: " << own->failure().toStdString();
    if (!own->running())
        GTEST_FAIL() << own->failure().toStdString();
}

void DisplayTest::TearDown()
{
    if (XServer* const own = ApplicationServer())
        own->stopWindowManager();
}

} // namespace testsupport
