#pragma once

#include "XServer.h"

#include <gtest/gtest.h>

namespace testsupport {

// Base of the tests that read what the application's own X server shows
// (tests/display). Skipped, with the reason, only when Xvfb is not installed;
// a server that is installed but did not start fails the test.
class DisplayTest : public testing::Test {
protected:
    void SetUp() override;
    // Stops the window manager a test started: the server outlives the test,
    // and the next one must find the screen as bare as it expects.
    void TearDown() override;
    XServer& server() const { return *ApplicationServer(); }
};

} // namespace testsupport
