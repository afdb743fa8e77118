#pragma once

#include "os/WayFault.h"

#include <QString>

namespace platform {

// The line that tells the user why the work folder is not used: the folder,
// what on the way to it breaks which rule.
QString WorkFolderRefusal(const QString& folder, const QString& reason);

// The reason for a fault on the way to the work folder.
QString WayFaultReason(const os::WayFault& fault);

// The reason for an error of the system.
QString ErrorText(int error);

} // namespace platform
