#pragma once

#include <QString>

namespace platform {

// The text without the blanks (space characters only) at either end; tabs
// and other white space stay, as the program's texts treat them as content.
QString TrimBlanks(const QString& text);

} // namespace platform
