#pragma once

#include <QString>

namespace os {

// What on the way to a folder made it untrusted, and which rule it broke.
struct WayFault {
    enum Kind {
        None,
        Error, // the system could not open it: see error
        NotAFolder,
        Owner, // owned by another user than the user or root
        Writable, // another user may add, remove or rename entries in it
        LinkOwner, // a link of another user than the user or root
        TooManyLinks, // more links than the system follows, or a loop
        TooLong, // a path longer than the system takes: see limit
        TooDeep, // more folders than the walk holds open: see limit
        Elsewhere, // the system reaches another folder by the same path
    };
    Kind kind = None;
    // The entry at fault as the walk reached it (through links already
    // followed), or the whole path where no one entry is.
    QString at;
    int error = 0;
    qsizetype limit = 0;
};

} // namespace os
