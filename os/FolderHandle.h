#pragma once

#include <QFile>
#include <QString>
#include <cstdint>

namespace os {

// A folder held open by its descriptor. What is read of it and opened in it
// belongs to that very folder, whatever its path names by then: another user
// who swaps the path for a link after the check steers nothing.
class FolderHandle final {
public:
    // The folder at the path. Links on the way and at its end are followed:
    // they are the user's own choice of folder.
    explicit FolderHandle(const QString& path);
    // The entry of that name in the parent, only when it is a folder itself
    // and not a link.
    FolderHandle(const FolderHandle& parent, const QString& name);
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The owner's user id.
    uint32_t owner() const { return m_owner; }
    // Its group or everybody may add, remove and rename entries.
    bool writableByOthers() const;
    // Only an entry's owner (or the folder's) may remove or rename it.
    bool sticky() const;

    // Opens the file of that name in this folder; never through a link at
    // that name. WriteOnly and ReadWrite make a missing file (private to the
    // user), Truncate empties an existing one. False when it cannot be opened.
    bool openFile(const QString& name, QIODevice::OpenMode mode, QFile& file) const;

private:
    int m_fd = -1;
    uint32_t m_owner = 0;
    uint32_t m_mode = 0;
};

} // namespace os
