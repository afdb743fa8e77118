#include "os/LinkChain.h"
#include "os/PathParts.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {
namespace {

int g_protectedRule = -1;

// Whether the system guards links in sticky folders. When that cannot be
// read it counts as on: refusing a link the system would follow only fails
// a write, following one it refuses would write where the path never leads.
bool linksProtected()
{
    if (g_protectedRule >= 0)
        return g_protectedRule == 1;
    const int fd = ::open("/proc/sys/fs/protected_symlinks", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    char value = '1';
    const ssize_t n = ::read(fd, &value, 1);
    ::close(fd);
    return n != 1 || value != '0';
}

// The system's rule: in a sticky folder that everybody may write, anybody
// could have put the link there, so it is followed only by its owner or when
// it is the folder owner's. Root is bound by it like anybody else.
bool mayFollow(int folder, const struct stat& link)
{
    if (link.st_uid == ::geteuid() || !linksProtected())
        return true;
    struct stat parent { };
    if (::fstat(folder, &parent) != 0)
        return false;
    return (parent.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH) || parent.st_uid == link.st_uid;
}

int openFolder(int& folder, int at, const char* name)
{
    const int next = ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0)
        return errno;
    if (folder >= 0)
        ::close(folder);
    folder = next;
    return 0;
}

} // namespace

FinalFile::~FinalFile()
{
    if (folder >= 0)
        ::close(folder);
}

void SetProtectedSymlinksForTesting(int rule)
{
    g_protectedRule = rule;
}

int ReadLinkAt(int folder, const QByteArray& name, qint64 sizeHint, QByteArray& target)
{
    qsizetype room = std::max<qsizetype>(qsizetype(sizeHint) + 1, 256);
    for (;;) {
        target.resize(room);
        const ssize_t n = ::readlinkat(folder, name.constData(), target.data(), size_t(room));
        if (n < 0)
            return errno;
        if (n < room) {
            target.truncate(n);
            return 0;
        }
        room *= 2;
    }
}

// Each folder is opened from the one before it and each link read where it
// lies, so that the count and the rule apply to the very links the walk
// passes; ".." is the system's own, from the folder reached so far.
int ResolveFinalFile(const QByteArray& path, FinalFile& final)
{
    if (path.isEmpty())
        return ENOENT;
    int folder = -1;
    if (const int error = openFolder(folder, AT_FDCWD, path.startsWith('/') ? "/" : "."))
        return error;
    PendingNames pending;
    pending.push(path);
    int links = 0;
    int error = 0;
    while (error == 0 && !pending.empty()) {
        const QByteArray name = pending.take();
        const bool last = pending.empty();
        if (last && (name == "." || name == ".."))
            break;
        if (name == ".")
            continue;
        struct stat st { };
        if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && (errno != ENOENT || !last)) {
            error = errno;
        } else if (S_ISLNK(st.st_mode)) {
            QByteArray target;
            if (++links > kMaxLinksFollowed)
                error = ELOOP;
            else if (!mayFollow(folder, st))
                error = EACCES;
            else if ((error = ReadLinkAt(folder, name, st.st_size, target)) == 0 && target.isEmpty())
                error = ENOENT;
            else if (error == 0 && target.startsWith('/'))
                error = openFolder(folder, AT_FDCWD, "/");
            pending.push(target);
        } else if (last) {
            // The file itself, or the missing name to make it under.
            final.folder = folder;
            final.name = name;
            return 0;
        } else {
            error = openFolder(folder, folder, name.constData());
        }
    }
    ::close(folder);
    // Out of names with none left for the file: the path names a folder.
    return error != 0 ? error : EISDIR;
}

} // namespace os
