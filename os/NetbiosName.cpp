/*
 * Accepts a name only when Cp850Exact gives bytes for it that fit the fifteen name bytes and hold
 * no control byte, DEL, wildcard or type marker.
 */
#include "os/NetbiosName.h"

#include "os/Cp850.h"

#include <algorithm>

namespace os {

std::optional<QByteArray> NetbiosNameBytes(const QString& name)
{
    // The sixteenth byte of a NetBIOS name is its type.
    constexpr qsizetype kMaxNameBytes = 15;
    const auto bytes = Cp850Exact(name);
    if (!bytes || bytes->isEmpty() || bytes->size() > kMaxNameBytes)
        return std::nullopt;
    const bool refused = std::any_of(bytes->cbegin(), bytes->cend(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || c == '*' || c == '#';
    });
    if (refused)
        return std::nullopt;
    return bytes;
}

} // namespace os
