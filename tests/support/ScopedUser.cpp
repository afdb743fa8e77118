/*
 * Switches only the effective user, the effective group and the supplementary groups, keeping
 * root's real and saved ids so that restore() can switch back. restore() makes the user root again
 * first, because changing group ids needs root.
 */
#include "ScopedUser.h"

#include <grp.h>
#include <unistd.h>

namespace testsupport {

ScopedUser::ScopedUser(uid_t user, gid_t group)
{
    // Without root nothing is switched and acting() stays false.
    if (::geteuid() != 0)
        return;
    const int count = ::getgroups(0, nullptr);
    m_groups.resize(size_t(count > 0 ? count : 0));
    if (count > 0 && ::getgroups(count, m_groups.data()) != count)
        return;
    // The real and saved ids stay root's, which lets the destructor switch
    // back.
    m_group = ::getegid();
    if (::setgroups(1, &group) == 0 && ::setegid(group) == 0 && ::seteuid(user) == 0) {
        m_acting = true;
        return;
    }
    restore();
}

void ScopedUser::restore()
{
    [[maybe_unused]] const int user = ::seteuid(0);
    [[maybe_unused]] const int group = ::setegid(m_group);
    [[maybe_unused]] const int groups = ::setgroups(m_groups.size(), m_groups.data());
}

ScopedUser::~ScopedUser()
{
    if (m_acting)
        restore();
}

} // namespace testsupport
