#pragma once

#include <netinet/in.h>

#include <cstdint>

// Windows Sockets 1.1 as the route tracer uses it: a counted start and
// clean-up, and the two address conversions. The conversions work on IPv4
// addresses in network byte order, as the platform hands them around.
namespace os {

inline constexpr int WSADESCRIPTION_LEN = 256;
inline constexpr int WSASYS_STATUS_LEN = 128;

// What a start reports about the sockets layer; filled, never needed.
struct WSADATA {
    uint16_t wVersion;
    uint16_t wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    uint16_t iMaxSockets;
    uint16_t iMaxUdpDg;
    char* lpVendorInfo;
};

inline constexpr int SOCKET_ERROR = -1;
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSAEFAULT = 10014;

// inet_addr gives INADDR_NONE (all ones, from <netinet/in.h>) for a text
// that is no address, and alike for "255.255.255.255".

// 0 when the layer started (each success must be matched by one clean-up);
// WSAVERNOTSUPPORTED for a version below 1.0, WSAEFAULT without a record.
int WSAStartup(uint16_t wVersionRequested, WSADATA* lpWSAData);
// 0 when a start was still open; SOCKET_ERROR when there was none.
int WSACleanup();
// The number of starts not yet cleaned up.
int WSAStartCount();

// Dotted text ("a.b.c.d", or the shorter and octal/hex forms the sockets
// layer has always accepted) to an address in network byte order;
// INADDR_NONE when the text is no address.
uint32_t inet_addr(const char* cp);
// Address in network byte order to dotted decimal, in a buffer of the
// calling thread that the next call overwrites.
const char* inet_ntoa(uint32_t in);

// Length and copy of a zero-terminated text that another layer owns.
int lstrlenA(const char* lpString);
char* lstrcpyA(char* lpString1, const char* lpString2);

} // namespace os
