#include "os/Registry.h"

#include "os/AtomicFile.h"
#include "os/Environment.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>

namespace os {
namespace {

const QString kCurrentUser = QStringLiteral("HKEY_CURRENT_USER");

// Far more than a file of settings holds, and little enough that a parse,
// which every call below makes anew, stays well under a second. A larger file
// reads as holding nothing and is never rewritten.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

// Open keys by handle: the full path of each, from its root.
std::map<HKEY, QString>& openKeys()
{
    static std::map<HKEY, QString> keys;
    return keys;
}

HKEY g_nextHandle = 1;

HKEY newHandle(const QString& path)
{
    // Handles count up from 1 and stay below the predefined root keys.
    while (g_nextHandle == 0 || g_nextHandle >= HKEY_CURRENT_USER || openKeys().count(g_nextHandle))
        g_nextHandle = g_nextHandle >= HKEY_CURRENT_USER ? 1 : g_nextHandle + 1;
    const HKEY handle = g_nextHandle++;
    openKeys()[handle] = path;
    return handle;
}

std::optional<QString> pathOf(HKEY key)
{
    if (key == HKEY_CURRENT_USER)
        return kCurrentUser;
    const auto found = openKeys().find(key);
    if (found == openKeys().end())
        return std::nullopt;
    return found->second;
}

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// The key below a root; empty when the root is no open key or a name is bad.
std::optional<QString> childPath(HKEY root, const QString& subKey)
{
    const auto rootPath = pathOf(root);
    if (!rootPath || hasControlCharacter(subKey))
        return std::nullopt;
    QStringList parts = RegistryPathParts(*rootPath);
    parts.append(RegistryPathParts(subKey));
    return parts.join(QLatin1Char('\\'));
}

// The first steps of opening a key: no handle until it is opened, and the
// key's full path, or the status that ends the call.
long startOpen(HKEY root, const QString& subKey, HKEY* result, std::optional<QString>& path)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    path = childPath(root, subKey);
    return path ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// The stored keys; a file that cannot be read gives its error number, and a
// file that cannot be parsed reads as one without keys.
int load(RegistryDocument& document)
{
    QByteArray bytes;
    const int error = ReadWholeFile(RegistryFilePath(), bytes, kMaxFileSize);
    document = RegistryDocument::parse(bytes);
    return error;
}

long save(const RegistryDocument& document)
{
    const QByteArray bytes = document.serialize();
    // A file grown past what is read back would lose every key in it.
    if (bytes.size() > kMaxFileSize)
        return ERROR_WRITE_FAULT;
    const QString path = RegistryFilePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return ERROR_ACCESS_DENIED;
    return WriteFileAtomically(path, bytes) == 0 ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

// Loads the keys for a change. A file that exists but cannot be read, or
// could not be written back as it is, is left alone: rewriting it would lose
// what it holds.
long loadForChange(RegistryDocument& document)
{
    const int error = load(document);
    if (error != 0 && error != ENOENT)
        return ERROR_ACCESS_DENIED;
    return document.canChange() ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

} // namespace

QString RegistryFilePath()
{
    QString base = Environ(QStringLiteral("XDG_CONFIG_HOME"));
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/lorvane/registry.reg");
}

long RegOpenKeyA(HKEY root, const QString& subKey, HKEY* result)
{
    std::optional<QString> path;
    if (const long status = startOpen(root, subKey, result, path); status != ERROR_SUCCESS)
        return status;
    RegistryDocument document;
    load(document);
    // The root of the current user always exists, stored or not.
    if (RegistryPathParts(*path).size() > 1) {
        const auto key = document.findKey(*path);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        *result = newHandle(*key);
        return ERROR_SUCCESS;
    }
    *result = newHandle(*path);
    return ERROR_SUCCESS;
}

long RegQueryValueExA(HKEY key, const QString& valueName, uint32_t* /*reserved*/, uint32_t* type, uint8_t* data, uint32_t* size)
{
    const auto path = pathOf(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    RegistryDocument document;
    load(document);
    const auto value = document.findValue(*path, valueName);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = value->type;
    const auto needed = static_cast<uint32_t>(value->data.size());
    if (!size)
        return ERROR_SUCCESS;
    if (data) {
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        std::copy(value->data.cbegin(), value->data.cend(), reinterpret_cast<char*>(data));
    }
    *size = needed;
    return ERROR_SUCCESS;
}

long RegCreateKeyA(HKEY root, const QString& subKey, HKEY* result)
{
    std::optional<QString> path;
    if (const long status = startOpen(root, subKey, result, path); status != ERROR_SUCCESS)
        return status;
    RegistryDocument document;
    if (const long status = loadForChange(document); status != ERROR_SUCCESS)
        return status;
    if (document.createKey(*path)) {
        if (const long status = save(document); status != ERROR_SUCCESS)
            return status;
    }
    *result = newHandle(document.findKey(*path).value_or(*path));
    return ERROR_SUCCESS;
}

long RegSetValueExA(HKEY key, const QString& valueName, uint32_t /*reserved*/, uint32_t type, const uint8_t* data, uint32_t size)
{
    const auto path = pathOf(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    // A line break in a name would break the file it is stored in.
    if ((!data && size != 0) || hasControlCharacter(valueName))
        return ERROR_INVALID_PARAMETER;
    RegistryDocument document;
    if (const long status = loadForChange(document); status != ERROR_SUCCESS)
        return status;
    // The key may have gone from the file since it was opened; it comes back.
    const bool madeKey = document.createKey(*path);
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Every dump run stores the server it used: an unchanged value is not
    // written to disk again.
    const auto old = document.findValue(*path, valueName);
    if (!madeKey && old && old->type == type && old->data == bytes)
        return ERROR_SUCCESS;
    document.setValue(*path, valueName, type, bytes);
    return save(document);
}

long RegCloseKey(HKEY key)
{
    if (key == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    return openKeys().erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace os
