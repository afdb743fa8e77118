#pragma once

#include "os/Registry.h"

#include <QString>

// The program's one setting, the WINS server, and the two helpers that read
// and write a text value of the registry. None of them reports a failure: a
// value that cannot be read is the empty text, a store that fails changes
// nothing.
namespace platform {

// The readers name the key so; the writers give it in lower case first,
// which finds the same key, as key names ignore letter case.
inline const QString kSettingKey = QStringLiteral("Software\\Quorvel\\Lorvane");
inline const QString kSettingKeyForWrite = QStringLiteral("software\\Quorvel\\Lorvane");
inline const QString kWINSServer = QStringLiteral("WINSServer");

QString ReadRegString(os::HKEY hKey, const QString& strPath, const QString& strValue);

// A REG_SZ value's text up to its first zero byte; every other type, REG_NONE
// included, gives the empty text.
QString QueryRegString(os::HKEY hKey, const QString& strValueName);

// Stores the text as REG_SZ: its bytes and one final zero byte.
void WriteRegString(os::HKEY hKey, const QString& strPath, const QString& strValue, const QString& strData);

} // namespace platform
