#pragma once

#include <string>

namespace testsupport {

// A parameterized case's label as a test name: every character that may not
// stand in one becomes an underscore.
std::string CaseName(const char* label);

} // namespace testsupport
