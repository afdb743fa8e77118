#pragma once

#include <QByteArray>

namespace os {

// A path as its folder and the name of its last entry, for work done
// relative to the folder: "." for a bare name, "/" for an entry of the root.
// The name is empty when the path ends in "/".
struct PathParts {
    QByteArray folder;
    QByteArray name;
};

PathParts SplitPath(const QByteArray& path);

} // namespace os
