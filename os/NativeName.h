#pragma once

#include <QByteArray>
#include <QString>

namespace os {

// A file name, an environment value or an argument is a string of bytes to
// the system, and need not be UTF-8. Qt turns each byte that is no part of
// valid UTF-8 into U+FFFD, so a folder named in Latin-1 would come back as a
// look-alike of another name. These two keep every byte: valid UTF-8 reads
// as its characters, and any other byte as a lone surrogate U+DC80..U+DCFF,
// which no valid text holds and which NativeName turns back into that byte.
QString NameFromNative(const QByteArray& bytes);
QByteArray NativeName(const QString& name);

} // namespace os
