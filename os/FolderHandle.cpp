#include "os/FolderHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {
namespace {

// A name of a single entry: anything else would reach past the folder.
bool isEntryName(const QByteArray& name)
{
    return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

} // namespace

FolderHandle::FolderHandle(const QString& path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st { };
    if (m_fd >= 0 && ::fstat(m_fd, &st) == 0) {
        m_owner = st.st_uid;
        m_mode = st.st_mode;
    }
}

FolderHandle::FolderHandle(const FolderHandle& parent, const QString& name)
{
    const QByteArray entry = QFile::encodeName(name);
    if (!parent.isOpen() || !isEntryName(entry))
        return;
    // O_NOFOLLOW refuses a link at the name; O_DIRECTORY anything not a folder.
    m_fd = ::openat(parent.m_fd, entry.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st { };
    if (m_fd >= 0 && ::fstat(m_fd, &st) == 0) {
        m_owner = st.st_uid;
        m_mode = st.st_mode;
    }
}

FolderHandle::~FolderHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FolderHandle::writableByOthers() const
{
    return (m_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool FolderHandle::sticky() const
{
    return (m_mode & S_ISVTX) != 0;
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
