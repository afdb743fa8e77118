#pragma once

#include "os/WayFault.h"

#include <QFile>
#include <QString>
#include <cstdint>

namespace os {

// The longest path the system resolves, in bytes (PATH_MAX less its zero).
inline constexpr qsizetype kMaxPathBytes = 4095;

// A folder held open by its descriptor. What is read of it and opened in it
// belongs to that very folder, whatever its path names by then: another user
// who swaps the path for a link after the check steers nothing.
class FolderHandle final {
public:
    // No folder.
    FolderHandle() = default;
    // The entry of that name in the parent, only when it is a folder itself
    // and not a link.
    FolderHandle(const FolderHandle& parent, const QString& name);
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&&) = delete;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // The folder at an absolute path, reached only through folders no other
    // user can change: each folder passed on the way from the root, those a
    // link leads through included, is owned by the user or root and writable
    // by neither its group nor others unless it has the sticky bit; each link
    // is the user's or root's. A folder writable by its group counts as
    // writable by nobody else when that group holds the user alone. Links
    // are followed as the system follows them, at most 40, and the folder
    // walked to must be the one the system reaches by the path. Not open
    // when any of that fails (then another user could make the path lead
    // elsewhere once it has been checked), nor for a path longer than the
    // system takes or deeper than the walk holds open. Why goes to the
    // fault, when one is given.
    static FolderHandle OpenTrusted(const QString& path, WayFault* why = nullptr);

    bool isOpen() const { return m_fd >= 0; }
    // The owner's user id.
    uint32_t owner() const { return m_owner; }
    // Which folder this is, for as long as it exists.
    uint64_t device() const { return m_device; }
    uint64_t inode() const { return m_inode; }
    // Its group or everybody may add, remove and rename entries.
    bool writableByOthers() const;
    // Only an entry's owner (or the folder's) may remove or rename it.
    bool sticky() const;

    // Makes a folder of that name in this one, private to the user: 0 when
    // it is made or an entry of that name exists already, else the error.
    int makeFolder(const QString& name) const;

    // Opens the file of that name in this folder; never through a link at
    // that name. WriteOnly and ReadWrite make a missing file (private to the
    // user), Truncate empties an existing one. False when it cannot be opened.
    bool openFile(const QString& name, QIODevice::OpenMode mode, QFile& file) const;

private:
    // Takes the descriptor over; not open when it is negative or unreadable.
    void adopt(int fd);

    int m_fd = -1;
    uint32_t m_owner = 0;
    uint32_t m_mode = 0;
    uint64_t m_device = 0;
    uint64_t m_inode = 0;
};

} // namespace os
