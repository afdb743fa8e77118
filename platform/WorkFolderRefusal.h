#pragma once

#include "os/WayFault.h"

#include <QString>

namespace platform {

// The line that tells the user why the work folder is not used: the folder,
// what on the way to it breaks which rule.
QString WorkFolderRefusal(const QString& folder, const QString& reason);

// The rule that a fault on the way to the work folder breaks; empty for a
// fault that breaks none (the system could not open a folder on the way).
QString WayFaultReason(const os::WayFault& fault);

} // namespace platform
