#pragma once

#include <QByteArray>

#include <vector>

namespace os {

// A path as its folder and the name of its last entry, for work done
// relative to the folder: "." for a bare name, "/" for an entry of the root.
// The name is empty when the path ends in "/".
struct PathParts {
    QByteArray folder;
    QByteArray name;
};

PathParts SplitPath(const QByteArray& path);

// The names of a path still to be resolved, taken one at a time as the
// system takes them; a link's target goes in front of the names left.
class PendingNames final {
public:
    // Puts the path's names in front of those left, its first name first.
    // Empty names (of "//") are dropped; a path that ends in "/" names a
    // folder, as if it ended in "/.".
    void push(const QByteArray& path);
    bool empty() const { return m_names.empty(); }
    QByteArray take();

private:
    std::vector<QByteArray> m_names; // the next name last
};

} // namespace os
