#pragma once

#include <QString>

namespace userlist {

// One row of the user lists: the user's messenger name, the computer
// registered at the same address, and that address.
struct UserEntry {
    QString Username;
    QString Workstation;
    QString IPAddress;
};

} // namespace userlist
