#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace os {

// As many links as the kernel follows in resolving one path; one more, and
// it gives up with ELOOP.
inline constexpr int kMaxLinksFollowed = 40;

// The path of the file that a path finally names, through every link at its
// end, each relative target taken from the folder of the link that holds it.
// 0, or the error number: ELOOP past kMaxLinksFollowed links, which a loop
// always is. Where the last target does not exist, that target is the file:
// a file made there leaves every link in place.
int FollowLinkChain(const QByteArray& path, QByteArray& final);

// The target written in the link of that name in the folder (a descriptor,
// or AT_FDCWD for a name from the current folder): 0, or the error number.
// The size lstat gave is a hint only: the link may change in between, and
// some file systems give 0.
int ReadLinkAt(int folder, const QByteArray& name, qint64 sizeHint, QByteArray& target);

} // namespace os
