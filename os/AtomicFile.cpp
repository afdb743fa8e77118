#include "os/AtomicFile.h"
#include "os/LinkChain.h"
#include "os/NativeName.h"
#include "os/ReadLoop.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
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

// A descriptor of the folder that may be read and synced, where the walk
// holds only a path descriptor.
int openForReading(int folder)
{
    return ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void syncFolder(int folder)
{
    // The rename is durable only once the folder's entry is on disk; a folder
    // that cannot be synced still holds the new file, so this is best effort.
    const int fd = openForReading(folder);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Our temporary files are named "." + the file's name + this + six random
// letters or digits. Nobody names a file of their own so, and the clean-up
// removes nothing else: a backup the user keeps beside the file stays.
constexpr char kTemporaryInfix[] = ".lorvane-tmp.";
constexpr int kRandomLength = 6;

QByteArray temporaryPrefix(const QByteArray& fileName)
{
    return '.' + fileName + kTemporaryInfix;
}

bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isTemporaryName(const char* entry, const QByteArray& prefix)
{
    const QByteArrayView name(entry);
    return name.size() == prefix.size() + kRandomLength && name.startsWith(prefix)
        && std::all_of(name.begin() + prefix.size(), name.end(), isLetterOrDigit);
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

void removeStaleTemporaries(int folder, const QByteArray& fileName)
{
    const int fd = openForReading(folder);
    if (fd < 0)
        return;
    DIR* entries = ::fdopendir(fd);
    if (!entries) {
        ::close(fd);
        return;
    }
    const QByteArray prefix = temporaryPrefix(fileName);
    std::vector<QByteArray> stale;
    while (const dirent* entry = ::readdir(entries)) {
        if (isTemporaryName(entry->d_name, prefix))
            stale.emplace_back(entry->d_name);
    }
    for (const QByteArray& name : stale)
        removeStale(folder, name.constData());
    ::closedir(entries);
}

QByteArray randomName(const QByteArray& prefix)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = prefix;
    for (int i = 0; i < kRandomLength; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return name;
}

// A new temporary file beside the target, locked for as long as lock stays
// open, so that another write's clean-up leaves it alone. A clean-up can
// still remove the file between its making and its locking: then a new one
// is made. Neither descriptor outlives an exec: a program started meanwhile,
// from another thread, would otherwise hold the file, and its lock, for as
// long as it runs.
int makeTemporary(int folder, const QByteArray& fileName, QByteArray& temporary, int& lock)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = randomName(temporaryPrefix(fileName));
        const int fd
            = ::openat(folder, temporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        struct stat st { };
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0 || ::fstat(fd, &st) != 0) {
            const int error = errno;
            if (lock >= 0)
                ::close(lock);
            ::close(fd);
            ::unlinkat(folder, temporary.constData(), 0);
            errno = error;
            return -1;
        }
        if (st.st_nlink > 0)
            return fd;
        ::close(lock);
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// The new file takes the old one's owner and group where the user may give
// them: root writing another user's file leaves it that user's; anybody else
// may keep only a group of their own. Its mode is the old one's, set after
// the owner, whose change clears the set-user and set-group bits.
void keepOwnerAndMode(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    ::fchmod(fd, old.st_mode & 07777);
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
    FinalFile target;
    if (const int error = ResolveFinalFile(NativeName(path), target))
        return error;
    const int folder = target.folder;
    const char* name = target.name.constData();
    struct stat old { };
    const bool exists = ::fstatat(folder, name, &old, AT_SYMLINK_NOFOLLOW) == 0;
    // A pipe or a device in the file's place is no file of ours to replace.
    if (exists && !S_ISREG(old.st_mode))
        return S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    // A rename needs only the folder's permission; but a file the user may
    // not write (read-only, or another user's) is not the user's to change.
    if (exists && ::faccessat(folder, name, W_OK, AT_EACCESS) != 0)
        return errno;

    QByteArray temporary;
    int lock = -1;
    const int fd = makeTemporary(folder, target.name, temporary, lock);
    if (fd < 0)
        return errno;

    int error = writeAll(fd, bytes);
    if (g_observer)
        g_observer();
    if (exists)
        keepOwnerAndMode(fd, old);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::renameat(folder, temporary.constData(), folder, name) != 0)
        error = errno;
    if (error != 0)
        ::unlinkat(folder, temporary.constData(), 0);
    ::close(lock);
    if (error != 0)
        return error;
    syncFolder(folder);
    removeStaleTemporaries(folder, target.name);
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
