/*
 * Implements the file-system operations with POSIX calls on paths encoded by NativeName, each
 * giving 0 or errno. getAttr, setAttr and the folder checks use lstat, so a link is judged as
 * itself, and listFolder refuses to open a link. Callers reach the operations through Files(),
 * which returns the real instance unless SetFileSystem has put a replacement in its place.
 */
#include "os/FileSystem.h"

#include "os/NativeName.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {
namespace {

QByteArray native(const QString& path)
{
    return NativeName(path);
}

FileSystem g_real;
FileSystem* g_current = &g_real;

} // namespace

int FileSystem::getAttr(const QString& path, uint32_t& attributes)
{
    struct stat st { };
    if (::lstat(native(path).constData(), &st) != 0)
        return errno;
    attributes = vbNormal;
    if (S_ISDIR(st.st_mode))
        attributes |= vbDirectory;
    // A link's own mode bits say nothing, so a link never counts as read-only.
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
        attributes |= vbReadOnly;
    // Only the last path component decides: for "/a/.b" that is ".b", so it is hidden.
    if (path.section(QLatin1Char('/'), -1).startsWith(QLatin1Char('.')))
        attributes |= vbHidden;
    return 0;
}

int FileSystem::setAttr(const QString& path, uint32_t attributes)
{
    struct stat st { };
    const QByteArray name = native(path);
    if (::lstat(name.constData(), &st) != 0)
        return errno;
    if (S_ISLNK(st.st_mode))
        return 0;
    // Keeps the permission, setuid, setgid and sticky bits. Clearing read-only adds owner rwx on a
    // folder and owner rw on a file, and leaves the group and other bits as they are.
    mode_t mode = st.st_mode & 07777;
    if (attributes & vbReadOnly)
        mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_ISDIR(st.st_mode) ? S_IRWXU : S_IRUSR | S_IWUSR;
    // An unchanged mode skips chmod, which would otherwise fail on an entry the user does not own.
    if (mode == (st.st_mode & 07777))
        return 0;
    return ::chmod(name.constData(), mode) == 0 ? 0 : errno;
}

int FileSystem::listFolder(const QString& path, QStringList& names)
{
    names.clear();
    // Not through a link: a folder swapped for one after its check lists
    // nothing, so nothing beyond it is deleted.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    // readdir returns null both at the end and on an error, so errno is cleared before each call
    // to tell the two apart. A normal end leaves 0.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        names.append(NameFromNative(entry->d_name));
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    return error;
}

int FileSystem::kill(const QString& path)
{
    return ::unlink(native(path).constData()) == 0 ? 0 : errno;
}

int FileSystem::rmDir(const QString& path)
{
    return ::rmdir(native(path).constData()) == 0 ? 0 : errno;
}

bool IsPrivateFolder(const QString& path)
{
    struct stat st { };
    if (path.isEmpty() || ::lstat(native(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool IsRootFolder(const QString& path)
{
    struct stat st { };
    struct stat root { };
    if (::lstat(native(path).constData(), &st) != 0 || ::stat("/", &root) != 0)
        return false;
    return st.st_dev == root.st_dev && st.st_ino == root.st_ino;
}

uint32_t UserId()
{
    return ::geteuid();
}

FileSystem& Files()
{
    return *g_current;
}

void SetFileSystem(FileSystem* replacement)
{
    g_current = replacement ? replacement : &g_real;
}

int CreateDirectoryExA(const QString& /*templateDirectory*/, const QString& newDirectory, const void* /*securityAttributes*/)
{
    return ::mkdir(native(newDirectory).constData(), 0700) == 0 ? 1 : 0;
}

} // namespace os
