#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace os {

// As many links as the kernel follows in resolving one path; one more, and
// it gives up with ELOOP.
inline constexpr int kMaxLinksFollowed = 40;

// The file a path finally names: the folder that holds it, kept open (as an
// O_PATH descriptor, closed when this goes) so that every later step works
// in that very folder, and its name in it.
struct FinalFile {
    FinalFile() = default;
    ~FinalFile();
    FinalFile(const FinalFile&) = delete;
    FinalFile& operator=(const FinalFile&) = delete;

    int folder = -1;
    QByteArray name;
};

// Resolves a path one name at a time as the system does, following every
// link on the way, in its folders and at its end alike, each relative target
// taken from the folder of the link that holds it. 0, or the error number:
// - ELOOP once more than kMaxLinksFollowed links are followed in all, as the
//   kernel counts them for the whole path (a loop always is);
// - EACCES for a link that the system refuses to follow: with
//   fs.protected_symlinks on, a link in a sticky folder that everybody may
//   write is followed only by its owner, or when it is the folder owner's;
// - EISDIR when the path names a folder.
// Where the last target does not exist, that target is the file: a file made
// there leaves every link in place.
int ResolveFinalFile(const QByteArray& path, FinalFile& final);

// Decides whether the rule on links in sticky folders holds, whatever the
// system says: 1 on, 0 off, -1 as the system has it.
void SetProtectedSymlinksForTesting(int rule);

// The target written in the link of that name in the folder (a descriptor,
// or AT_FDCWD for a name from the current folder): 0, or the error number.
// The size lstat gave is a hint only: the link may change in between, and
// some file systems give 0.
int ReadLinkAt(int folder, const QByteArray& name, qint64 sizeHint, QByteArray& target);

} // namespace os
