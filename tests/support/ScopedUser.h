#pragma once

#include <sys/types.h>

#include <vector>

namespace testsupport {

// Acts as another user for as long as it lives: the effective user and
// group, and that group alone as the supplementary groups, so that every
// permission check of the system applies as it would to that user. Root's
// own ids come back when it goes. Needs root; acting() tells whether the
// switch was made.
class ScopedUser final {
public:
    ScopedUser(uid_t user, gid_t group);
    ~ScopedUser();
    ScopedUser(const ScopedUser&) = delete;
    ScopedUser& operator=(const ScopedUser&) = delete;

    bool acting() const { return m_acting; }

private:
    void restore();

    bool m_acting = false;
    gid_t m_group = 0;
    std::vector<gid_t> m_groups;
};

} // namespace testsupport
