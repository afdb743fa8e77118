#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The lines of a registry file, one at a time: the header, a key's section
// line and a value's line. Every function takes a line with its blanks
// trimmed and the continuations of a long value joined.
namespace os {

inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_MULTI_SZ = 7;

// "REGEDIT4", or the header of version 5 of the registry editor, which has
// the same syntax.
bool IsRegistryHeader(QByteArrayView line);

// The key path of a section line "[HKEY_...\...]", as it stands in the line;
// nothing for a line that is no usable section, "[-...]" included: it
// deletes a key on import, and a stored file has nothing to delete.
std::optional<QByteArrayView> ReadSectionLine(QByteArrayView line);

struct RegistryValueLine {
    QString name; // empty for the key's default value ("@")
    uint32_t type = REG_NONE;
    QByteArray data;
    qsizetype dataOffset = 0; // where the data starts in the line
};

// A value line "name"=data; nothing when it cannot be parsed.
std::optional<RegistryValueLine> ReadValueLine(QByteArrayView line);

// The name as it starts a value line: "@" or the quoted name, then "=".
QByteArray ValueLinePrefix(const QString& name);

// A value line: the prefix followed by the data in the form the registry
// editor writes it, long hex data wrapped onto lines of its own, each break
// given as lineBreak.
QByteArray ValueLineText(const QByteArray& prefix, uint32_t type, const QByteArray& data, const QByteArray& lineBreak);

// Splits a key path at its backslashes, dropping empty parts.
QStringList RegistryPathParts(const QString& path);

} // namespace os
