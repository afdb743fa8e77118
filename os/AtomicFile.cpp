#include "os/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {
namespace {

qint64 g_faultAfter = -1;
int g_faultError = 0;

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

// The file a path names, through a link if it is one.
QString targetOf(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty())
            return target;
    }
    return info.absoluteFilePath();
}

void syncFolder(const QString& folder)
{
    // The rename is durable only once the folder's entry is on disk; a folder
    // that cannot be synced still holds the new file, so this is best effort.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void SetWriteFaultForTesting(qint64 failAfterBytes, int error)
{
    g_faultAfter = failAfterBytes;
    g_faultError = error;
}

int WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    const QString target = targetOf(path);
    const QFileInfo info(target);
    QByteArray temporary
        = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return errno;

    struct stat old { };
    if (::stat(QFile::encodeName(target).constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);

    int error = writeAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        return error;
    }
    syncFolder(info.absolutePath());
    return 0;
}

int ReadWholeFile(const QString& path, QByteArray& bytes, qint64 maxBytes)
{
    bytes.clear();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st { };
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (st.st_size > maxBytes)
        error = EFBIG;
    char chunk[65536];
    while (error == 0) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        else if (n == 0)
            break;
        else if (bytes.size() + n > maxBytes)
            error = EFBIG;
        else
            bytes.append(chunk, n);
    }
    ::close(fd);
    if (error != 0)
        bytes.clear();
    return error;
}

} // namespace os
