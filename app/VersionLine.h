#pragma once

#include <QString>

#include <cstdint>

namespace app {

// The About box's version line: "Quorvel Software : Lorvane : Version "
// and the major, minor and revision numbers joined by ".", each in plain
// decimal (1, 0, 42 give "... Version 1.0.42").
QString VersionLine(uint16_t major, uint16_t minor, uint16_t revision);

} // namespace app
