#pragma once

#include <cstdint>

namespace os {

// True when the group holds the user and no other account: no other account
// has it as its primary group and its member list names nobody else. A group
// with no account at all is not the user's either (such groups serve setgid
// programs). Write permission for such a group gives nobody but the user
// any right, as with the private group each user gets under umask 002.
bool GroupHoldsUserAlone(uint32_t group, uint32_t user);

} // namespace os
