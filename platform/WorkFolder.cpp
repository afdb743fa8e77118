#include "platform/WorkFolder.h"

#include "os/Environment.h"
#include "os/FileSystem.h"
#include "platform/Blanks.h"

#include <QDir>

namespace platform {

QString TempParent()
{
    const QString temp = os::Environ(QStringLiteral("TEMP"));
    if (!temp.isEmpty())
        return temp;
    const QString runtime = os::Environ(QStringLiteral("XDG_RUNTIME_DIR"));
    if (os::IsPrivateFolder(runtime))
        return runtime;
    // A folder named after the user id in the shared temporary folder: made
    // private here, and refused below when someone else got there first.
    const QString own = QDir::tempPath() + QStringLiteral("/lorvane-") + QString::number(os::UserId());
    os::CreateDirectoryExA(QDir::tempPath(), own, nullptr);
    return own;
}

WorkFolder MakeWorkFolder()
{
    WorkFolder folder;
    const QString parent = TempParent();
    folder.path = parent + QStringLiteral("/Lorvane");
    os::CreateDirectoryExA(parent, folder.path, nullptr);
    // A TEMP of the user's choosing is trusted as a parent; a fallback parent
    // must be the user's alone, or its owner could swap the folder under us.
    const bool trustedParent = !os::Environ(QStringLiteral("TEMP")).isEmpty() || os::IsPrivateFolder(parent);
    folder.usable = trustedParent && os::IsPrivateFolder(folder.path);
    return folder;
}

int32_t DeleteFolder(QString path)
{
    os::FileSystem& fs = os::Files();
    path = TrimBlanks(path);
    if (path.isEmpty())
        return -1;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // A bare name is refused, and so is the root: "/", which the line above
    // has turned into nothing, and each other spelling of it ("//", "/.",
    // "/tmp/..").
    if (!path.contains(QLatin1Char('/')) || os::IsRootFolder(path))
        return -1;
    uint32_t attributes = 0;
    if (fs.getAttr(path, attributes) != 0 || !(attributes & os::vbDirectory))
        return -1;
    // On Linux a folder's own write permission guards the removal of its
    // entries; a read-only folder is made writable as a read-only file is.
    if (attributes & os::vbReadOnly)
        fs.setAttr(path, os::vbNormal);

    QStringList names;
    fs.listFolder(path, names);
    QStringList subFolders;
    for (const QString& name : std::as_const(names)) {
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const QString entry = path + QLatin1Char('/') + name;
        uint32_t entryAttributes = 0;
        if (const int error = fs.getAttr(entry, entryAttributes))
            return error;
        if (entryAttributes & os::vbDirectory) {
            subFolders.append(name);
            continue;
        }
        if (entryAttributes != os::vbNormal) {
            if (const int error = fs.setAttr(entry, os::vbNormal))
                return error;
        }
        if (const int error = fs.kill(entry))
            return error;
    }
    for (const QString& name : std::as_const(subFolders)) {
        if (const int32_t result = DeleteFolder(path + QLatin1Char('/') + name))
            return result;
    }
    return fs.rmDir(path);
}

} // namespace platform
