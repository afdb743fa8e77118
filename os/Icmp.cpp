#include "os/Icmp.h"

namespace os {

HANDLE IcmpCreateFile()
{
    return INVALID_HANDLE_VALUE;
}
uint32_t IcmpSendEcho(HANDLE, uint32_t, const void*, uint16_t, const IP_OPTION_INFORMATION*, void*, uint32_t, uint32_t)
{
    return 0;
}
bool IcmpCloseHandle(HANDLE)
{
    return false;
}
uint32_t IcmpLastStatus()
{
    return 0;
}
bool IcmpHandleUsesRawSocket(HANDLE)
{
    return false;
}

} // namespace os
