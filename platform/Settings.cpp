/*
 * Reads and writes REG_SZ texts through the os registry calls, opening the key for each call and
 * closing it afterwards.
 */
#include "platform/Settings.h"

#include <algorithm>
#include <vector>

namespace platform {

QString ReadRegString(os::HKEY hKey, const QString& strPath, const QString& strValue)
{
    os::HKEY keyhand = 0;
    os::RegOpenKeyA(hKey, strPath, &keyhand);
    const QString result = QueryRegString(keyhand, strValue);
    os::RegCloseKey(keyhand);
    return result;
}

QString QueryRegString(os::HKEY hKey, const QString& strValueName)
{
    uint32_t type = 0;
    uint32_t size = 0;
    // The first query passes no buffer and learns only the value's type and byte size; the second
    // fills a buffer of that size.
    if (os::RegQueryValueExA(hKey, strValueName, nullptr, &type, nullptr, &size) != os::ERROR_SUCCESS)
        return {};
    if (type != os::REG_SZ)
        return {};
    std::vector<uint8_t> buffer(size, 0);
    if (os::RegQueryValueExA(hKey, strValueName, nullptr, &type, buffer.data(), &size) != os::ERROR_SUCCESS)
        return {};
    // A value with no zero byte in the buffer gives the empty text.
    const auto end = std::find(buffer.begin(), buffer.end(), uint8_t { 0 });
    if (end == buffer.end())
        return {};
    // Registry texts are in the locale's code page, as the ANSI calls give them.
    return QString::fromLocal8Bit(reinterpret_cast<const char*>(buffer.data()), end - buffer.begin());
}

void WriteRegString(os::HKEY hKey, const QString& strPath, const QString& strValue, const QString& strData)
{
    os::HKEY keyhand = 0;
    os::RegCreateKeyA(hKey, strPath, &keyhand);
    QByteArray bytes = strData.toLocal8Bit();
    // The final zero is counted in the stored size, so QueryRegString finds its end.
    bytes.append('\0');
    os::RegSetValueExA(keyhand, strValue, 0, os::REG_SZ, reinterpret_cast<const uint8_t*>(bytes.constData()),
        static_cast<uint32_t>(bytes.size()));
    os::RegCloseKey(keyhand);
}

} // namespace platform
