#include "os/Environment.h"

#include "os/NativeName.h"

#include <QFileInfo>

namespace os {
namespace {
QString g_appPathOverride;
}

QString Environ(const QString& name)
{
    // Byte for byte: TEMP in Latin-1 names its own folder, not a look-alike.
    return NameFromNative(qgetenv(name.toLocal8Bit().constData()));
}

QString AppPath()
{
    if (!g_appPathOverride.isEmpty())
        return g_appPathOverride;
    static const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    return path;
}

void SetAppPathForTesting(const QString& folder)
{
    g_appPathOverride = folder;
}

} // namespace os
