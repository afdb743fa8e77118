#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The registry keys of a user kept as a REGEDIT4 text file, the form in which
// administrators export, read, edit and import registry settings. Parsing and
// writing work on byte buffers; the file itself is the caller's business.
namespace os {

inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_MULTI_SZ = 7;

struct RegistryValue {
    QString name; // empty for the key's default value ("@")
    uint32_t type = REG_NONE;
    QByteArray data;
};

struct RegistryKey {
    QString path; // full path from its root, e.g. "HKEY_CURRENT_USER\Software"
    std::vector<RegistryValue> values;
};

// Keys in the order they were found or made; names of keys and values are
// matched without regard to letter case, and keep the case they were made in.
class RegistryDocument final {
public:
    // What cannot be parsed reads as missing: a buffer without the REGEDIT4
    // header gives an empty document, a line that makes no sense is skipped.
    static RegistryDocument parse(const QByteArray& bytes);
    QByteArray serialize() const;

    RegistryKey* findKey(const QString& path);
    const RegistryKey* findKey(const QString& path) const;
    // Finds the key or makes it, with each missing key above it; true when
    // anything was made.
    bool createKey(const QString& path);
    // The key must exist.
    void setValue(const QString& keyPath, const QString& name, uint32_t type, const QByteArray& data);
    static const RegistryValue* findValue(const RegistryKey& key, const QString& name);

    const std::vector<RegistryKey>& keys() const { return m_keys; }

private:
    std::vector<RegistryKey> m_keys;
};

// Splits a key path at its backslashes, dropping empty parts.
QStringList RegistryPathParts(const QString& path);

} // namespace os
