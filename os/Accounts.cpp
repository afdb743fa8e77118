/*
 * Decides from the password and group databases whether a group belongs to one user alone: the
 * user must be in it, by primary group or by name, and no other account may be.
 */
#include "os/Accounts.h"

#include <QByteArrayList>

#include <grp.h>
#include <pwd.h>

namespace os {

bool GroupHoldsUserAlone(uint32_t group, uint32_t user)
{
    const passwd* own = ::getpwuid(user);
    if (!own)
        return false;
    bool holdsUser = own->pw_gid == group;
    const struct group* entry = ::getgrgid(group);
    if (!entry)
        return false;
    // Copied first: the lookups below reuse the buffers these point into.
    QByteArrayList members;
    for (char** member = entry->gr_mem; *member; ++member)
        members.append(*member);
    for (const QByteArray& name : std::as_const(members)) {
        const passwd* account = ::getpwnam(name.constData());
        // A member with no account counts as somebody else.
        if (!account || account->pw_uid != user)
            return false;
        holdsUser = true;
    }
    // Every account is scanned for this primary group.
    bool alone = true;
    ::setpwent();
    while (const passwd* account = ::getpwent()) {
        if (account->pw_gid == group && account->pw_uid != user) {
            alone = false;
            break;
        }
    }
    ::endpwent();
    return alone && holdsUser;
}

} // namespace os
