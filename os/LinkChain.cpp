#include "os/LinkChain.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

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

int FollowLinkChain(const QByteArray& path, QByteArray& final)
{
    final = path;
    for (int followed = 0;; ++followed) {
        struct stat st { };
        if (::lstat(final.constData(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        if (followed == kMaxLinksFollowed)
            return ELOOP;
        QByteArray target;
        if (const int error = ReadLinkAt(AT_FDCWD, final, st.st_size, target))
            return error;
        // The folder is kept as written, never tidied: ".." after a folder
        // that is itself a link leads where the kernel takes it.
        const qsizetype slash = final.lastIndexOf('/');
        if (!target.startsWith('/') && slash >= 0)
            target.prepend(final.left(slash + 1));
        final = target;
    }
}

} // namespace os
