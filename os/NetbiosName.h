#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace os {

// The bytes of a NetBIOS name in code page 850, or nothing when the text
// cannot be one: empty, longer than 15 bytes, holding "*" (the wildcard name)
// or "#" (which would name a type suffix), a control character, or a
// character the code page lacks.
std::optional<QByteArray> NetbiosNameBytes(const QString& name);

} // namespace os
