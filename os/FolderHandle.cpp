#include "os/FolderHandle.h"

#include "os/LinkChain.h"

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace os {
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

// Nobody but the user and root can rename, remove or add entries in it.
bool trustedFolder(const struct stat& st)
{
    const bool othersMayWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return S_ISDIR(st.st_mode) && trustedOwner(st.st_uid) && (!othersMayWrite || (st.st_mode & S_ISVTX) != 0);
}

// The path's names, in order, put in front of those still to walk.
void prepend(std::deque<QByteArray>& pending, const QByteArray& path)
{
    const QList<QByteArray> names = path.split('/');
    pending.insert(pending.begin(), names.begin(), names.end());
}

// The folders walked so far, the last one the current.
class Walk final {
public:
    ~Walk()
    {
        for (const int fd : m_folders)
            ::close(fd);
    }
    bool enter(int fd)
    {
        struct stat st { };
        if (fd < 0)
            return false;
        m_folders.push_back(fd);
        return ::fstat(fd, &st) == 0 && trustedFolder(st);
    }
    void up()
    {
        if (m_folders.size() > 1) {
            ::close(m_folders.back());
            m_folders.pop_back();
        }
    }
    void backToRoot()
    {
        while (m_folders.size() > 1)
            up();
    }
    int current() const { return m_folders.back(); }
    int release()
    {
        const int fd = m_folders.back();
        m_folders.pop_back();
        return fd;
    }

private:
    std::vector<int> m_folders;
};

} // namespace

FolderHandle::FolderHandle(const FolderHandle& parent, const QString& name)
{
    const QByteArray entry = QFile::encodeName(name);
    if (!parent.isOpen() || !isEntryName(entry))
        return;
    // O_NOFOLLOW refuses a link at the name; O_DIRECTORY anything not a folder.
    adopt(::openat(parent.m_fd, entry.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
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

FolderHandle FolderHandle::OpenTrusted(const QString& path)
{
    FolderHandle handle;
    const QByteArray encoded = QFile::encodeName(path);
    if (!encoded.startsWith('/'))
        return handle;
    Walk walk;
    if (!walk.enter(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC)))
        return handle;
    std::deque<QByteArray> pending;
    prepend(pending, encoded);
    int links = 0;
    while (!pending.empty()) {
        const QByteArray name = pending.front();
        pending.pop_front();
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            // The folder's own parent, as the system takes "..": one that has
            // been checked on the way down.
            walk.up();
            continue;
        }
        struct stat st { };
        if (::fstatat(walk.current(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return handle;
        if (S_ISLNK(st.st_mode)) {
            // A link lies in a folder checked already, so only its owner can
            // change it: that must be the user or root as well.
            QByteArray target;
            if (++links > kMaxLinksFollowed || !trustedOwner(st.st_uid)
                || ReadLinkAt(walk.current(), name, st.st_size, target) != 0 || target.isEmpty())
                return handle;
            if (target.startsWith('/'))
                walk.backToRoot();
            prepend(pending, target);
            continue;
        }
        if (!walk.enter(::openat(walk.current(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)))
            return handle;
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

bool FolderHandle::makeFolder(const QString& name) const
{
    const QByteArray entry = QFile::encodeName(name);
    return isOpen() && isEntryName(entry) && (::mkdirat(m_fd, entry.constData(), 0700) == 0 || errno == EEXIST);
}

bool FolderHandle::openFile(const QString& name, QIODevice::OpenMode mode, QFile& file) const
{
    const QByteArray entry = QFile::encodeName(name);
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
