#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// Folder and file operations in the terms the program uses them: attribute
// bits, a folder listing, deleting files and empty folders. Each operation
// gives 0 or the error number (errno) of its failure. Nothing here follows a
// symbolic link: a link is an entry of its own, removed as a link.
namespace os {

inline constexpr uint32_t vbNormal = 0;
inline constexpr uint32_t vbReadOnly = 1;
inline constexpr uint32_t vbHidden = 2;
inline constexpr uint32_t vbSystem = 4;
inline constexpr uint32_t vbDirectory = 16;

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Directory (16) for a real folder; read-only (1) when its owner may not
    // write it; hidden (2) for a name that begins with ".".
    virtual int getAttr(const QString& path, uint32_t& attributes);
    // 0 makes an entry writable by its owner (a folder also searchable), as
    // the normal state; a link has no mode of its own and is left as it is.
    virtual int setAttr(const QString& path, uint32_t attributes);
    // Every name in the folder, "." and ".." and hidden names included, in
    // the order the system lists them. An unreadable folder gives an error.
    virtual int listFolder(const QString& path, QStringList& names);
    virtual int kill(const QString& path);
    virtual int rmDir(const QString& path);
};

// The file system every caller uses; tests may put a wrapper in its place to
// make one step fail. nullptr restores the real one.
FileSystem& Files();
void SetFileSystem(FileSystem* replacement);

// True when the path is a real folder (not a link), owned by the user and
// writable by nobody else.
bool IsPrivateFolder(const QString& path);

// True when the path names the root folder, however it is spelt ("//",
// "/.", "/usr/..").
bool IsRootFolder(const QString& path);

// The user the program runs as.
uint32_t UserId();

// Makes a folder private to the user (mode 0700). The template folder is not
// copied: its rights are no model for a private folder. Non-zero on success.
int CreateDirectoryExA(const QString& templateDirectory, const QString& newDirectory, const void* securityAttributes);

} // namespace os
