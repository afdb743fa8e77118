/*
 * Implements a counted WinSock start and clean-up, plus IPv4 address conversions, on top of POSIX
 * calls. Each successful WSAStartup raises a process-wide atomic count. WSACleanup lowers it but
 * never below zero, and WSAStartCount reads it.
 */
#include "os/Winsock.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace os {
namespace {

std::atomic<int> g_starts { 0 };

} // namespace

int WSAStartup(uint16_t wVersionRequested, WSADATA* lpWSAData)
{
    if (lpWSAData == nullptr)
        return WSAEFAULT;
    // The low byte holds the major version: 0x0101 gives 1, while 0x0100 gives major 0 and is
    // refused.
    const uint8_t major = wVersionRequested & 0xFF;
    if (major < 1)
        return WSAVERNOTSUPPORTED;
    std::memset(lpWSAData, 0, sizeof(WSADATA));
    // We speak 1.1 to a caller that asks for it, and 2.2 at most.
    const uint16_t highest = 0x0202;
    // The whole word is compared, so 0x0101 is granted as 1.1 and 0x0303 is cut to 0x0202.
    lpWSAData->wVersion = wVersionRequested > highest ? highest : wVersionRequested;
    lpWSAData->wHighVersion = highest;
    std::snprintf(lpWSAData->szDescription, sizeof(lpWSAData->szDescription), "Lorvane sockets");
    std::snprintf(lpWSAData->szSystemStatus, sizeof(lpWSAData->szSystemStatus), "Running");
    ++g_starts;
    return 0;
}

int WSACleanup()
{
    int starts = g_starts.load();
    while (starts > 0) {
        // On failure compare_exchange_weak reloads `starts`, so a concurrent change is retried;
        // once the count reaches zero the loop ends with SOCKET_ERROR.
        if (g_starts.compare_exchange_weak(starts, starts - 1))
            return 0;
    }
    return SOCKET_ERROR;
}

int WSAStartCount()
{
    return g_starts.load();
}

uint32_t inet_addr(const char* cp)
{
    if (cp == nullptr)
        return INADDR_NONE;
    in_addr address {};
    // inet_aton takes the same forms as the sockets layer always did
    // (a, a.b, a.b.c, a.b.c.d; decimal, octal with 0, hex with 0x).
    if (::inet_aton(cp, &address) == 0)
        return INADDR_NONE;
    return address.s_addr;
}

const char* inet_ntoa(uint32_t in)
{
    // One buffer per thread, sized for the longest dotted IPv4 text plus its terminator.
    thread_local char text[INET_ADDRSTRLEN];
    in_addr address {};
    address.s_addr = in;
    ::inet_ntop(AF_INET, &address, text, sizeof(text));
    return text;
}

int lstrlenA(const char* lpString)
{
    return lpString == nullptr ? 0 : static_cast<int>(std::strlen(lpString));
}

char* lstrcpyA(char* lpString1, const char* lpString2)
{
    // A null source or destination copies nothing and gives nullptr.
    if (lpString1 == nullptr || lpString2 == nullptr)
        return nullptr;
    return std::strcpy(lpString1, lpString2);
}

} // namespace os
