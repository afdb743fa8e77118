#pragma once

#include "os/RegistryFile.h"

#include <QString>

#include <cstdint>

// The registry calls the program makes, in the terms it makes them: a status
// of 0 for success, 32-bit key handles (0 is none), typed values of bytes.
// The current user's keys live in one registry export file,
// RegistryFilePath(), which is read anew by every call, so an edit by hand
// shows at once. A change rewrites only the lines it changes.
// Everything here runs on the UI thread.
namespace os {

using HKEY = uint32_t;

inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;

inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_ACCESS_DENIED = 5;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_INVALID_DATA = 13;
inline constexpr long ERROR_WRITE_FAULT = 29;
inline constexpr long ERROR_INVALID_PARAMETER = 87;
inline constexpr long ERROR_MORE_DATA = 234;

// "$XDG_CONFIG_HOME/lorvane/registry.reg", with ~/.config when the variable
// is unset or not an absolute path.
QString RegistryFilePath();

// Opens an existing key below a root (HKEY_CURRENT_USER or an open key);
// never makes one. The handle stays 0 when the key cannot be opened.
long RegOpenKeyA(HKEY root, const QString& subKey, HKEY* result);

// With no data buffer: the type and the data's size in bytes (a final zero
// byte included where the data holds one). With a buffer: the data, when the
// size given is large enough (else ERROR_MORE_DATA and the size needed).
long RegQueryValueExA(HKEY key, const QString& valueName, uint32_t* reserved, uint32_t* type, uint8_t* data, uint32_t* size);

// Opens a key, first making each missing key of the path.
long RegCreateKeyA(HKEY root, const QString& subKey, HKEY* result);

// Stores size bytes of data with the given type, exactly as they come.
long RegSetValueExA(HKEY key, const QString& valueName, uint32_t reserved, uint32_t type, const uint8_t* data, uint32_t size);

long RegCloseKey(HKEY key);

} // namespace os
