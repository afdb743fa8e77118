#include "app/VersionLine.h"

namespace app {

// Each arg fills the lowest remaining marker, so the numbers land in the order major, minor,
// revision.
QString VersionLine(uint16_t major, uint16_t minor, uint16_t revision)
{
    return QStringLiteral("Quorvel Software : Lorvane : Version %1.%2.%3").arg(major).arg(minor).arg(revision);
}

} // namespace app
