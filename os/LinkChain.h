#pragma once

#include <QByteArray>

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

} // namespace os
