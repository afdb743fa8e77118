#include "os/cmd/OutputFile.h"

#include "os/NativeName.h"
#include "os/PathParts.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {
namespace {

// The file's name goes into the hidden one's, cut so that the hidden name
// stays within what any folder takes.
constexpr qsizetype kNameInHidden = 200;
constexpr int kHiddenAttempts = 100;

} // namespace

OutputFile::~OutputFile()
{
    discard();
    if (m_folder >= 0)
        ::close(m_folder);
}

int OutputFile::create(const QString& path)
{
    const auto [folder, name] = SplitPath(NativeName(path));
    m_name = name;
    if (m_name.isEmpty())
        return EISDIR;
    m_folder = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        return errno;
    // Not blocking: a pipe in the file's place must not hold the run until
    // some reader comes; it is refused below like every other non-file.
    const int fd
        = ::openat(m_folder, m_name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    struct stat st { };
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = EINVAL;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

int OutputFile::begin()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < kHiddenAttempts; ++attempt) {
        QByteArray name = '.' + m_name.left(kNameInHidden) + '.';
        for (int i = 0; i < 6; ++i)
            name += kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters - 1))];
        // O_EXCL: a name that exists, a link included, is never opened.
        const int fd = ::openat(m_folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            m_hidden = fd;
            m_hiddenName = name;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int OutputFile::append(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_hidden, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int OutputFile::commit()
{
    if (m_hidden < 0)
        return EBADF;
    // Some file systems report a full disk only once the data is stored.
    int error = ::fdatasync(m_hidden) == 0 ? 0 : errno;
    const int closed = ::close(m_hidden);
    const int closeError = errno;
    m_hidden = -1;
    if (error == 0 && closed != 0)
        error = closeError;
    if (error == 0 && ::renameat(m_folder, m_hiddenName.constData(), m_folder, m_name.constData()) != 0)
        error = errno;
    if (error == 0)
        m_hiddenName.clear();
    return error;
}

void OutputFile::discard()
{
    if (m_hidden >= 0) {
        ::close(m_hidden);
        m_hidden = -1;
    }
    if (!m_hiddenName.isEmpty()) {
        ::unlinkat(m_folder, m_hiddenName.constData(), 0);
        m_hiddenName.clear();
    }
}

} // namespace os
