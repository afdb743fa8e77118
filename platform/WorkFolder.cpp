#include "platform/WorkFolder.h"

#include "os/Environment.h"
#include "os/FileSystem.h"
#include "os/FolderHandle.h"
#include "os/NativeName.h"
#include "platform/Blanks.h"
#include "platform/WorkFolderRefusal.h"

#include <QFileInfo>

namespace platform {
namespace {

const QString kWorkFolderName = QStringLiteral("Lorvane");
// The longest name of a file the work folder holds ("winscmd.cmd"): the
// interpreter and the close reach the files by their paths.
constexpr qsizetype kLongestFileName = 11;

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

// The work folder of that name in a parent found trusted; not open when it
// is not ours alone.
os::FolderHandle ownIn(const os::FolderHandle& parent, const QString& name)
{
    os::FolderHandle own(parent, name);
    if (!isOursAlone(own))
        return {};
    return own;
}

// The work folder as its path leads to it now, through folders that no
// other user can change; not open when the way is not such, or the folder
// not ours alone.
os::FolderHandle openChecked(const QString& path)
{
    return ownIn(os::FolderHandle::OpenTrusted(parentOf(path)), nameOf(path));
}

WorkFolder recorded(const QString& path, const os::FolderHandle& own)
{
    return { path, own.isOpen(), {}, own.device(), own.inode() };
}

// Not used; named at start-up when it breaks a rule, and not when only the
// system could not reach or make it (a TEMP that names no folder).
WorkFolder refused(const QString& path, const QString& reason)
{
    return { path, false, reason.isEmpty() ? QString() : WorkFolderRefusal(path, reason), 0, 0 };
}

// A variable naming a folder, when it is an absolute path. One that is not
// counts as unset, as the XDG base directories have it: made relative to
// whatever folder the program was started in, the work folder would not be
// the one the close deletes.
QString absoluteFolder(const QString& variable)
{
    const QString value = os::Environ(variable);
    return value.startsWith(QLatin1Char('/')) ? value : QString();
}

// The folder found now is the one made and checked at the start-up: a
// folder put in its place since, even one of the user's own, is not.
bool isTheSame(const os::FolderHandle& found, const WorkFolder& folder)
{
    return found.isOpen() && found.device() == folder.device && found.inode() == folder.inode;
}

// The system's temporary folder: TMPDIR where it names a folder by an
// absolute path, else /tmp. Never a folder relative to wherever the program
// was started, nor the root, where Qt's own answer lands for a TMPDIR that
// names nothing.
QString systemTemp()
{
    QString tmpdir = absoluteFolder(QStringLiteral("TMPDIR"));
    while (tmpdir.size() > 1 && tmpdir.endsWith(QLatin1Char('/')))
        tmpdir.chop(1);
    if (tmpdir.size() > 1 && QFileInfo(tmpdir).isDir())
        return tmpdir;
    return QStringLiteral("/tmp");
}

} // namespace

QString TempParent()
{
    const QString temp = absoluteFolder(QStringLiteral("TEMP"));
    if (!temp.isEmpty())
        return temp;
    const QString runtime = absoluteFolder(QStringLiteral("XDG_RUNTIME_DIR"));
    if (os::IsPrivateFolder(runtime))
        return runtime;
    // A folder named after the user id in the shared temporary folder: made
    // private here, and refused below when someone else got there first.
    const QString tmp = systemTemp();
    const QString own = tmp + QStringLiteral("/lorvane-") + QString::number(os::UserId());
    os::CreateDirectoryExA(tmp, own, nullptr);
    return own;
}

WorkFolder MakeWorkFolder()
{
    const QString parent = TempParent();
    const QString path = parent + QLatin1Char('/') + kWorkFolderName;
    // A TEMP of the user's choosing may be shared with others (sticky, as
    // the system's temporary folder); a fallback parent must be the user's
    // alone, or its owner could have prepared it.
    const bool fallbackParent = absoluteFolder(QStringLiteral("TEMP")).isEmpty();
    if (fallbackParent && !os::IsPrivateFolder(parent))
        return refused(path, QStringLiteral("'%1' is not a private folder of yours").arg(parent));
    // A folder whose files the system cannot name could be made, but the
    // interpreter could not write into it nor the close delete it.
    if (os::NativeName(path).size() + 1 + kLongestFileName > os::kMaxPathBytes)
        return refused(path, WayFaultReason({ os::WayFault::TooLong, path, 0, os::kMaxPathBytes }));
    // Every folder on the way from the root counts: another user who may
    // rename an entry anywhere above the work folder could make its path
    // lead to another folder of the user's after this check.
    os::WayFault fault;
    const os::FolderHandle trusted = os::FolderHandle::OpenTrusted(parent, &fault);
    if (!trusted.isOpen())
        return refused(path, WayFaultReason(fault));
    if (trusted.makeFolder(kWorkFolderName) != 0)
        return refused(path, {});
    const os::FolderHandle own = ownIn(trusted, kWorkFolderName);
    if (!own.isOpen())
        return refused(path,
            QStringLiteral("it must be a folder of yours that no one else may write, not a link, a file or another user's"));
    return recorded(path, own);
}

WorkFolder OpenWorkFolder(const QString& path)
{
    return recorded(path, openChecked(path));
}

bool IsWorkFolderSafe(const WorkFolder& folder)
{
    return folder.usable && isTheSame(openChecked(folder.path), folder);
}

bool OpenWorkFile(const WorkFolder& folder, const QString& name, QIODevice::OpenMode mode, QFile& file)
{
    if (!folder.usable)
        return false;
    const os::FolderHandle own = openChecked(folder.path);
    return isTheSame(own, folder) && own.openFile(name, mode, file);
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
