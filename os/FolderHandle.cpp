#include "os/FolderHandle.h"

#include "os/Accounts.h"
#include "os/LinkChain.h"
#include "os/NativeName.h"
#include "os/PathParts.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace os {
static_assert(kMaxPathBytes == PATH_MAX - 1);

namespace {

// A name of a single entry: anything else would reach past the folder.
bool isEntryName(const QByteArray& name)
{
    return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

bool trustedOwner(uid_t owner)
{
    return owner == ::geteuid() || owner == 0;
}

// Another user may add, remove or rename entries: everybody may write, or
// the folder's group may and holds someone besides the user.
bool othersMayWrite(const struct stat& st)
{
    if (st.st_mode & S_IWOTH)
        return true;
    return (st.st_mode & S_IWGRP) != 0 && !GroupHoldsUserAlone(st.st_gid, ::geteuid());
}

// Why another user could change what is in the folder; None when nobody
// but the user and root can.
WayFault::Kind folderFault(const struct stat& st)
{
    if (!S_ISDIR(st.st_mode))
        return WayFault::NotAFolder;
    if (!trustedOwner(st.st_uid))
        return WayFault::Owner;
    if ((st.st_mode & S_ISVTX) == 0 && othersMayWrite(st))
        return WayFault::Writable;
    return WayFault::None;
}

// The walk holds a descriptor for each folder from the root down, and
// leaves half of what the process may open to the rest of the program: a
// way deeper than that could be walked now and not at the close.
qsizetype maxFoldersHeld()
{
    struct rlimit limit { };
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 512;
    return std::max<qsizetype>(qsizetype(limit.rlim_cur / 2), 1);
}

// The folders walked so far, the last one the current. Each is opened with
// O_PATH: that needs the search permission the system needs to pass it, and
// not the read permission it does not (a home folder at 0711).
class Walk final {
public:
    explicit Walk(WayFault& fault)
        : m_fault(fault)
    {
    }
    ~Walk()
    {
        for (const Step& step : m_steps)
            ::close(step.fd);
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // Opens the root, or the entry of that name in the current folder, as
    // the new current folder; false, with the fault, when it is no folder
    // that only the user and root can change.
    bool enter(const QByteArray& name)
    {
        if (qsizetype(m_steps.size()) >= m_maxHeld)
            return fail(WayFault::TooDeep, pathTo(name), 0, m_maxHeld);
        const int fd = m_steps.empty() ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                                       : ::openat(current(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOTDIR ? fail(WayFault::NotAFolder, pathTo(name)) : fail(WayFault::Error, pathTo(name), errno);
        m_steps.push_back({ fd, name });
        struct stat st { };
        if (::fstat(fd, &st) != 0)
            return fail(WayFault::Error, pathTo({}), errno);
        if (const WayFault::Kind kind = folderFault(st); kind != WayFault::None)
            return fail(kind, pathTo({}));
        return true;
    }
    void up()
    {
        if (m_steps.size() > 1) {
            ::close(m_steps.back().fd);
            m_steps.pop_back();
        }
    }
    void backToRoot()
    {
        while (m_steps.size() > 1)
            up();
    }
    int current() const { return m_steps.back().fd; }
    int release()
    {
        const int fd = m_steps.back().fd;
        m_steps.pop_back();
        return fd;
    }
    // The path of an entry of the current folder as the walk reached it;
    // the current folder's own for an empty name.
    QByteArray pathTo(const QByteArray& name) const
    {
        QByteArray path;
        for (const Step& step : m_steps) {
            if (!step.name.isEmpty())
                path += '/' + step.name;
        }
        if (!name.isEmpty())
            path += '/' + name;
        return path.isEmpty() ? QByteArray("/") : path;
    }
    bool fail(WayFault::Kind kind, const QByteArray& at, int error = 0, qsizetype limit = 0)
    {
        m_fault = { kind, NameFromNative(at), error, limit };
        return false;
    }

private:
    struct Step {
        int fd;
        QByteArray name;
    };
    WayFault& m_fault;
    std::vector<Step> m_steps;
    const qsizetype m_maxHeld = maxFoldersHeld();
};

} // namespace

FolderHandle::FolderHandle(const FolderHandle& parent, const QString& name)
{
    const QByteArray entry = NativeName(name);
    if (!parent.isOpen() || !isEntryName(entry))
        return;
    // O_NOFOLLOW refuses a link at the name; O_DIRECTORY anything not a
    // folder. Nothing is read through the descriptor: it names the folder
    // to the calls made in it.
    adopt(::openat(parent.m_fd, entry.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : m_fd(other.m_fd)
    , m_owner(other.m_owner)
    , m_mode(other.m_mode)
    , m_device(other.m_device)
    , m_inode(other.m_inode)
{
    other.m_fd = -1;
}

FolderHandle::~FolderHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void FolderHandle::adopt(int fd)
{
    struct stat st { };
    if (fd >= 0 && ::fstat(fd, &st) != 0) {
        ::close(fd);
        fd = -1;
    }
    m_fd = fd;
    m_owner = st.st_uid;
    m_mode = st.st_mode;
    m_device = st.st_dev;
    m_inode = st.st_ino;
}

FolderHandle FolderHandle::OpenTrusted(const QString& path, WayFault* why)
{
    FolderHandle handle;
    WayFault fault;
    const auto refused = [&] {
        if (why)
            *why = fault;
        return FolderHandle();
    };
    const QByteArray encoded = NativeName(path);
    if (!encoded.startsWith('/')) {
        fault = { WayFault::Error, path, ENOENT };
        return refused();
    }
    // The system resolves no longer path: the folder could be walked to,
    // but not named to anyone who opens or deletes by path.
    if (encoded.size() > kMaxPathBytes) {
        fault = { WayFault::TooLong, path, 0, kMaxPathBytes };
        return refused();
    }
    Walk walk(fault);
    if (!walk.enter({}))
        return refused();
    PendingNames pending;
    pending.push(encoded);
    int links = 0;
    while (!pending.empty()) {
        const QByteArray name = pending.take();
        if (name == ".")
            continue;
        if (name == "..") {
            // The folder's own parent, as the system takes "..": one that has
            // been checked on the way down.
            walk.up();
            continue;
        }
        struct stat st { };
        if (::fstatat(walk.current(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            walk.fail(WayFault::Error, walk.pathTo(name), errno);
            return refused();
        }
        if (S_ISLNK(st.st_mode)) {
            // A link lies in a folder checked already, so only its owner can
            // change it: that must be the user or root as well.
            QByteArray target;
            if (++links > kMaxLinksFollowed)
                walk.fail(WayFault::TooManyLinks, walk.pathTo(name), ELOOP, kMaxLinksFollowed);
            else if (!trustedOwner(st.st_uid))
                walk.fail(WayFault::LinkOwner, walk.pathTo(name));
            else if (const int error = ReadLinkAt(walk.current(), name, st.st_size, target))
                walk.fail(WayFault::Error, walk.pathTo(name), error);
            else if (target.isEmpty())
                walk.fail(WayFault::Error, walk.pathTo(name), ENOENT);
            else {
                if (target.startsWith('/'))
                    walk.backToRoot();
                pending.push(target);
                continue;
            }
            return refused();
        }
        if (!walk.enter(name))
            return refused();
    }
    // The walk follows a link's text; the system may not (/proc/PID/cwd of
    // a process in another mount namespace leads into that namespace). Who
    // opens or deletes by the path must find the very folder walked to.
    struct stat walked { };
    struct stat reached { };
    if (::fstat(walk.current(), &walked) != 0 || ::stat(encoded.constData(), &reached) != 0) {
        fault = { WayFault::Error, path, errno };
        return refused();
    }
    if (walked.st_dev != reached.st_dev || walked.st_ino != reached.st_ino) {
        fault = { WayFault::Elsewhere, path };
        return refused();
    }
    handle.adopt(walk.release());
    return handle;
}

bool FolderHandle::writableByOthers() const
{
    return (m_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool FolderHandle::sticky() const
{
    return (m_mode & S_ISVTX) != 0;
}

int FolderHandle::makeFolder(const QString& name) const
{
    const QByteArray entry = NativeName(name);
    if (!isOpen() || !isEntryName(entry))
        return EINVAL;
    return ::mkdirat(m_fd, entry.constData(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

bool FolderHandle::openFile(const QString& name, QIODevice::OpenMode mode, QFile& file) const
{
    const QByteArray entry = NativeName(name);
    if (!isOpen() || !isEntryName(entry))
        return false;
    int flags = O_NOFOLLOW | O_CLOEXEC;
    if (mode.testFlag(QIODevice::ReadWrite))
        flags |= O_RDWR | O_CREAT;
    else if (mode.testFlag(QIODevice::WriteOnly))
        flags |= O_WRONLY | O_CREAT;
    else
        flags |= O_RDONLY;
    if (mode.testFlag(QIODevice::Truncate))
        flags |= O_TRUNC;
    const int fd = ::openat(m_fd, entry.constData(), flags, 0600);
    if (fd < 0)
        return false;
    if (!file.open(fd, mode & ~QIODevice::Truncate, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace os
