/*
 * Implements EchoService by passing each call unchanged to the os function of the same name and
 * returning its result. This lets the route tracer use the system's sockets and ICMP services,
 * while tests substitute an EchoService of their own.
 */
#include "tools/EchoService.h"

namespace tools {

int SystemEchoService::WSAStartup(uint16_t wVersionRequested, os::WSADATA* lpWSAData)
{
    return os::WSAStartup(wVersionRequested, lpWSAData);
}

int SystemEchoService::WSACleanup()
{
    return os::WSACleanup();
}

uint32_t SystemEchoService::inet_addr(const char* cp)
{
    return os::inet_addr(cp);
}

// The pointer is the one os::inet_ntoa returns; ModTrace copies its text into a QString at once.
const char* SystemEchoService::inet_ntoa(uint32_t in)
{
    return os::inet_ntoa(in);
}

os::HANDLE SystemEchoService::IcmpCreateFile()
{
    return os::IcmpCreateFile();
}

uint32_t SystemEchoService::IcmpSendEcho(os::HANDLE IcmpHandle, uint32_t DestinationAddress, const void* RequestData,
    uint16_t RequestSize, const os::IP_OPTION_INFORMATION* RequestOptions, void* ReplyBuffer, uint32_t ReplySize,
    uint32_t Timeout)
{
    return os::IcmpSendEcho(
        IcmpHandle, DestinationAddress, RequestData, RequestSize, RequestOptions, ReplyBuffer, ReplySize, Timeout);
}

bool SystemEchoService::IcmpCloseHandle(os::HANDLE IcmpHandle)
{
    return os::IcmpCloseHandle(IcmpHandle);
}

} // namespace tools
