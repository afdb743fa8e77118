/*
 * Replaces each non-alphanumeric character of a case label with an underscore: "a-b c" gives
 * "a_b_c".
 */
#include "CaseName.h"

#include <algorithm>
#include <cctype>

namespace testsupport {

std::string CaseName(const char* label)
{
    std::string name(label);
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

} // namespace testsupport
