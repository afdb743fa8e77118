/*
 * Encodes the line with NativeName, adds a newline, writes it to stderr and flushes it at once.
 */
#include "os/ErrorOutput.h"

#include "os/NativeName.h"

#include <cstdio>

namespace os {

void WriteErrorLine(const QString& line)
{
    const QByteArray bytes = NativeName(line) + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace os
