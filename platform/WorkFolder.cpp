#include "platform/WorkFolder.h"

#include "os/Environment.h"
#include "os/FileSystem.h"
#include "os/FolderHandle.h"
#include "platform/Blanks.h"

#include <QDir>

namespace platform {
namespace {

const QString kWorkFolderName = QStringLiteral("Lorvane");

// Another user who may rename entries in a folder can swap ours in it for a
// link once it has been checked; a folder of such a user can be swapped by
// its owner. Root's folders are trusted as the system's own.
bool othersMayRenameIn(const os::FolderHandle& folder)
{
    if (!folder.isOpen())
        return true;
    const bool ownerTrusted = folder.owner() == os::UserId() || folder.owner() == 0;
    return !ownerTrusted || (folder.writableByOthers() && !folder.sticky());
}

bool isOursAlone(const os::FolderHandle& folder)
{
    return folder.isOpen() && folder.owner() == os::UserId() && !folder.writableByOthers();
}

// The parent's path as the work folder's path holds it ("/" for a folder at
// the root), and the work folder's own name.
QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString nameOf(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

// The work folder reached from its parent as both stand now.
bool safeAt(const os::FolderHandle& parent, const os::FolderHandle& own)
{
    return !othersMayRenameIn(parent) && isOursAlone(own);
}

bool isSafe(const QString& path)
{
    const os::FolderHandle parent(parentOf(path));
    return safeAt(parent, os::FolderHandle(parent, nameOf(path)));
}

} // namespace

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
    folder.path = parent + QLatin1Char('/') + kWorkFolderName;
    // A TEMP of the user's choosing may be shared with others (sticky, as
    // the system's temporary folder); a fallback parent must be the user's
    // alone, or its owner could have prepared it.
    const bool fallbackParent = os::Environ(QStringLiteral("TEMP")).isEmpty();
    if (fallbackParent && !os::IsPrivateFolder(parent))
        return folder;
    if (othersMayRenameIn(os::FolderHandle(parent)))
        return folder;
    os::CreateDirectoryExA(parent, folder.path, nullptr);
    folder.usable = isSafe(folder.path);
    return folder;
}

bool IsWorkFolderSafe(const WorkFolder& folder)
{
    return folder.usable && isSafe(folder.path);
}

bool OpenWorkFile(const WorkFolder& folder, const QString& name, QIODevice::OpenMode mode, QFile& file)
{
    if (!folder.usable)
        return false;
    const os::FolderHandle parent(parentOf(folder.path));
    const os::FolderHandle own(parent, nameOf(folder.path));
    return safeAt(parent, own) && own.openFile(name, mode, file);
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
