#include "os/AtomicFile.h"
#include "os/LinkChain.h"
#include "os/NativeName.h"
#include "os/PathParts.h"
#include "os/ReadLoop.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace os {
namespace {

qint64 g_faultAfter = -1;
int g_faultError = 0;
std::function<void()> g_observer;

int writeAll(int fd, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        qint64 chunk = bytes.size() - done;
        if (g_faultAfter >= 0) {
            if (done >= g_faultAfter)
                return g_faultError;
            chunk = std::min(chunk, g_faultAfter - done);
        }
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(chunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += n;
    }
    return 0;
}

void syncFolder(const QByteArray& folder)
{
    // The rename is durable only once the folder's entry is on disk; a folder
    // that cannot be synced still holds the new file, so this is best effort.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// A temporary file of ours: "." + the file's name + "." + the six letters
// or digits that mkstemp puts in place of XXXXXX.
bool isTemporaryName(const char* entry, const QByteArray& prefix)
{
    const QByteArrayView name(entry);
    if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
        return false;
    for (const char c : name.sliced(prefix.size())) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// Removes one temporary file that a write killed midway left behind. Only a
// regular file of our own user is touched, never through a link; a file that
// another write holds locked is still being written and stays.
void removeStale(int folder, const char* name)
{
    struct stat seen { };
    if (::fstatat(folder, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid())
        return;
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened { };
    struct stat now { };
    if (::fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0
        && now.st_dev == seen.st_dev && now.st_ino == seen.st_ino)
        ::unlinkat(folder, name, 0);
    ::close(fd);
}

void removeStaleTemporaries(const QByteArray& folderPath, const QByteArray& fileName)
{
    const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    DIR* entries = ::fdopendir(folder);
    if (!entries) {
        ::close(folder);
        return;
    }
    const QByteArray prefix = '.' + fileName + '.';
    std::vector<QByteArray> stale;
    while (const dirent* entry = ::readdir(entries)) {
        if (isTemporaryName(entry->d_name, prefix))
            stale.emplace_back(entry->d_name);
    }
    for (const QByteArray& name : stale)
        removeStale(::dirfd(entries), name.constData());
    ::closedir(entries);
}

// A new temporary file beside the target, locked for as long as lock stays
// open, so that another write's clean-up leaves it alone. A clean-up can
// still remove the file between its making and its locking: then a new one
// is made. Neither descriptor outlives an exec: a program started meanwhile,
// from another thread, would otherwise hold the file, and its lock, for as
// long as it runs.
int makeTemporary(QByteArray& temporary, int& lock)
{
    const QByteArray pattern = temporary;
    for (int attempt = 0; attempt < 5; ++attempt) {
        temporary = pattern;
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        struct stat st { };
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0 || ::fstat(fd, &st) != 0) {
            const int error = errno;
            if (lock >= 0)
                ::close(lock);
            ::close(fd);
            ::unlink(temporary.constData());
            errno = error;
            return -1;
        }
        if (st.st_nlink > 0)
            return fd;
        ::close(lock);
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

} // namespace

void SetWriteFaultForTesting(qint64 failAfterBytes, int error)
{
    g_faultAfter = failAfterBytes;
    g_faultError = error;
}

void SetWriteObserverForTesting(std::function<void()> observer)
{
    g_observer = std::move(observer);
}

int WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    // Only the last file of a chain of links is replaced: a link replaced by
    // a file would cut the chain, and the file the user keeps would go stale.
    QByteArray target;
    if (const int error = FollowLinkChain(QFile::encodeName(path), target))
        return error;
    const auto [folder, name] = SplitPath(target);
    if (name.isEmpty())
        return EISDIR;
    struct stat old { };
    const bool exists = ::lstat(target.constData(), &old) == 0;
    // A pipe or a device in the file's place is no file of ours to replace.
    if (exists && !S_ISREG(old.st_mode))
        return S_ISDIR(old.st_mode) ? EISDIR : EINVAL;

    QByteArray temporary = folder + "/." + name + ".XXXXXX";
    int lock = -1;
    const int fd = makeTemporary(temporary, lock);
    if (fd < 0)
        return errno;
    if (exists)
        ::fchmod(fd, old.st_mode & 07777);

    int error = writeAll(fd, bytes);
    if (g_observer)
        g_observer();
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.constData());
    ::close(lock);
    if (error != 0)
        return error;
    syncFolder(folder);
    removeStaleTemporaries(folder, name);
    return 0;
}

int ReadWholeFile(const QString& path, QByteArray& bytes, qint64 maxBytes, FinalLink link)
{
    bytes.clear();
    const QByteArray name = NativeName(path);
    // Only a regular file is read: a pipe would block the open and the read
    // for as long as nobody writes into it, and a device may never end. The
    // type is checked before the open, which a device may answer with side
    // effects, and again on what was opened, without waiting.
    const bool follow = link == FinalLink::Follow;
    struct stat st { };
    if ((follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return errno;
    if (S_ISLNK(st.st_mode))
        return ELOOP;
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return errno;
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    else if (st.st_size > maxBytes)
        error = EFBIG;
    if (error == 0) {
        error = ReadUntilEnd(fd, [&bytes, maxBytes](const char* data, std::size_t size) {
            if (bytes.size() + qint64(size) > maxBytes)
                return EFBIG;
            bytes.append(data, qsizetype(size));
            return 0;
        });
    }
    ::close(fd);
    if (error != 0)
        bytes.clear();
    return error;
}

} // namespace os
