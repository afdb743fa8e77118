#pragma once

#include <QString>
#include <cstdint>

namespace platform {

// The program's own folder under the user's temporary folder: it holds the
// command file and the dump of a run, and is deleted when the program ends.
struct WorkFolder {
    // TempFolder: the parent, "/" and "Lorvane", without a final "/".
    QString path;
    // False when the folder could not be made, or an existing one is not
    // ours alone (a link, not a folder, another owner, writable by others):
    // such a folder is never written into nor deleted.
    bool usable = false;
};

// The parent of the work folder: TEMP, or when that is unset or empty a
// private folder of the user's (XDG_RUNTIME_DIR, else a folder of the user's
// own under the system temporary folder), never a name another user could
// prepare in a folder everybody may write.
QString TempParent();

// Sets TempFolder and makes the folder (a step of the start-up).
WorkFolder MakeWorkFolder();

// Deletes a folder tree depth first. -1: nothing done (empty path, a bare
// name, the root however spelt, or no folder there); 0: all deleted; else the error number
// of the step that failed, where the delete stopped.
int32_t DeleteFolder(QString path);

} // namespace platform
