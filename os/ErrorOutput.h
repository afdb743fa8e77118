#pragma once

#include <QString>

namespace os {

// Writes the line to the standard error output, its paths byte for byte.
void WriteErrorLine(const QString& line);

} // namespace os
