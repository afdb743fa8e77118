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
    XServer& server() const { return *ApplicationServer(); }
};

} // namespace testsupport
