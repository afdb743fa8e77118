#include "platform/WorkFolderRefusal.h"

namespace platform {

QString WorkFolderRefusal(const QString& folder, const QString& reason)
{
    return QStringLiteral("Work folder '%1' not used: %2.").arg(folder, reason);
}

QString WayFaultReason(const os::WayFault& fault)
{
    switch (fault.kind) {
    case os::WayFault::None:
    case os::WayFault::Error:
    case os::WayFault::NotAFolder:
        // The system's own answers (no such folder, no right to enter it)
        // break no rule of ours: such a folder is not used, and start-up
        // says nothing of it, as it never has.
        break;
    case os::WayFault::Owner:
        return QStringLiteral("'%1' belongs to another user, and every folder on the way to it must be yours or root's")
            .arg(fault.at);
    case os::WayFault::Writable:
        return QStringLiteral("other users may write in '%1', and no folder on the way to it may let them unless it has the "
                              "sticky bit")
            .arg(fault.at);
    case os::WayFault::LinkOwner:
        return QStringLiteral("'%1' is a link of another user, and every link on the way to it must be yours or root's")
            .arg(fault.at);
    case os::WayFault::TooManyLinks:
        return QStringLiteral("'%1' leads through more than %2 links, more than the system follows")
            .arg(fault.at)
            .arg(fault.limit);
    case os::WayFault::TooLong:
        // The whole path is at fault, and the line names it already.
        return QStringLiteral("its path is too long, and the path of each of its files must fit in %1 bytes").arg(fault.limit);
    case os::WayFault::TooDeep:
        return QStringLiteral("'%1' passes more than %2 folders, more than the program holds open")
            .arg(fault.at)
            .arg(fault.limit);
    case os::WayFault::Elsewhere:
        return QStringLiteral("'%1' leads the system to another folder than its links name, and it must lead everyone to "
                              "the same folder")
            .arg(fault.at);
    }
    return {};
}

} // namespace platform
