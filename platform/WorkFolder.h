#pragma once

#include <QFile>
#include <QString>
#include <cstdint>

namespace platform {

// The program's own folder under the user's temporary folder: it holds the
// command file and the dump of a run, and is deleted when the program ends.
struct WorkFolder {
    // TempFolder: the parent, "/" and "Lorvane", without a final "/".
    QString path;
    // False when the folder could not be made, or is not ours alone (a link,
    // not a folder, another owner, writable by others), or lies below a
    // folder where another user may rename entries (anywhere from the root
    // down): such a folder is never written into nor deleted.
    bool usable = false;
    // Why the folder is not used, as the line that tells the user; empty
    // when it is used.
    QString refusal;
    // The folder made at the start-up: only that one is ever used.
    uint64_t device = 0;
    uint64_t inode = 0;
};

// The parent of the work folder: TEMP, or when that is not an absolute path
// (unset and empty included) a private folder of the user's (XDG_RUNTIME_DIR,
// else a folder of the user's own under the system temporary folder: TMPDIR
// when it names a folder by an absolute path, else /tmp), never a name
// another user could prepare in a folder everybody may write.
QString TempParent();

// Sets TempFolder and makes the folder (a step of the start-up). Nothing is
// made in a parent that is refused, nor where a path of the folder's files
// would be longer than the system takes.
WorkFolder MakeWorkFolder();

// The work folder at a path where it exists already, checked as the one the
// start-up makes: usable only under the same conditions, and from then on
// only that very folder is.
WorkFolder OpenWorkFolder(const QString& path);

// True when the folder is usable and still as the start-up found it: the
// very folder made then, reached through folders in which no other user may
// rename entries, ours alone and not a link. Checked on the folders as they
// stand now.
bool IsWorkFolderSafe(const WorkFolder& folder);

// Opens a file of the work folder after the checks above, made on the very
// folder the file is opened in, and never through a link at the file's name.
// False when the folder fails them or the file cannot be opened.
bool OpenWorkFile(const WorkFolder& folder, const QString& name, QIODevice::OpenMode mode, QFile& file);

// Deletes a folder tree depth first. -1: nothing done (empty path, a bare
// name, the root however spelt, or no folder there); 0: all deleted; else the
// error number of the step that failed, where the delete stopped.
int32_t DeleteFolder(QString path);

} // namespace platform
