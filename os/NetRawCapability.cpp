/*
 * Makes CAP_NET_RAW effective only around the call to open, and only when it is permitted but not
 * yet effective, then clears it from the effective set again.
 */
#include "os/NetRawCapability.h"

#include <sys/capability.h>

namespace os {

int WithNetRawCapability(const std::function<int()>& open)
{
    cap_t caps = cap_get_proc();
    // Without the process's capability state the call is still made, with whatever rights the
    // process already has.
    if (caps == nullptr)
        return open();
    cap_value_t netRaw[] = { CAP_NET_RAW };
    cap_flag_value_t permitted = CAP_CLEAR;
    cap_flag_value_t effective = CAP_CLEAR;
    cap_get_flag(caps, CAP_NET_RAW, CAP_PERMITTED, &permitted);
    cap_get_flag(caps, CAP_NET_RAW, CAP_EFFECTIVE, &effective);
    // Already effective (root, for one) or not ours to raise: nothing to do.
    bool raised = false;
    if (permitted == CAP_SET && effective == CAP_CLEAR) {
        cap_set_flag(caps, CAP_EFFECTIVE, 1, netRaw, CAP_SET);
        raised = cap_set_proc(caps) == 0;
    }
    const int result = open();
    if (raised) {
        cap_set_flag(caps, CAP_EFFECTIVE, 1, netRaw, CAP_CLEAR);
        cap_set_proc(caps);
    }
    cap_free(caps);
    return result;
}

} // namespace os
