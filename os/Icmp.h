#pragma once

#include <cstdint>

// ICMP echo, the way the route tracer expects the Windows ICMP service to
// behave: open a handle, send one echo request with the given data and TTL
// and block until its answer or the time-out, close the handle. An answer is
// the target's Echo Reply, or the Time Exceeded / Destination Unreachable of
// the node on the way, each reported as one reply carrying that node's
// address. Addresses are IPv4 in network byte order.
namespace os {

using HANDLE = std::intptr_t;
inline constexpr HANDLE INVALID_HANDLE_VALUE = -1;

// The options of a request. Only Ttl is used; the rest must be zero.
struct IP_OPTION_INFORMATION {
    uint8_t Ttl;
    uint8_t Tos;
    uint8_t Flags;
    uint8_t OptionsSize;
    uint8_t* OptionsData;
};

// One answer, stored at the head of the reply buffer; the echoed data
// follows it in the buffer.
struct ICMP_ECHO_REPLY {
    uint32_t Address;
    uint32_t Status;
    uint32_t RoundTripTime; // milliseconds
    uint16_t DataSize;
    uint16_t Reserved;
    void* Data;
    IP_OPTION_INFORMATION Options;
};

// Status of an answer (and the reason when no answer was stored).
inline constexpr uint32_t IP_SUCCESS = 0;
inline constexpr uint32_t IP_BUF_TOO_SMALL = 11001;
inline constexpr uint32_t IP_DEST_NET_UNREACHABLE = 11002;
inline constexpr uint32_t IP_DEST_HOST_UNREACHABLE = 11003;
inline constexpr uint32_t IP_DEST_PROT_UNREACHABLE = 11004;
inline constexpr uint32_t IP_DEST_PORT_UNREACHABLE = 11005;
inline constexpr uint32_t IP_PACKET_TOO_BIG = 11009;
inline constexpr uint32_t IP_REQ_TIMED_OUT = 11010;
inline constexpr uint32_t IP_BAD_REQ = 11011;
inline constexpr uint32_t IP_TTL_EXPIRED_TRANSIT = 11013;
inline constexpr uint32_t IP_TTL_EXPIRED_REASSEM = 11014;
inline constexpr uint32_t IP_PARAM_PROBLEM = 11015;
inline constexpr uint32_t IP_BAD_DESTINATION = 11018;
inline constexpr uint32_t IP_GENERAL_FAILURE = 11050;

// A handle on an ICMP socket of its own, or INVALID_HANDLE_VALUE when the
// system lets us open none (neither an unprivileged datagram socket nor,
// with the capability to send raw packets, a raw one).
HANDLE IcmpCreateFile();

// Sends one echo request and waits up to Timeout milliseconds for its
// answer. Returns the number of answers stored in ReplyBuffer (0 or 1). With
// none, the buffer's head still carries the reason in Status when it is big
// enough (IP_REQ_TIMED_OUT, IP_BAD_DESTINATION, ...). An address that is not
// one host's (0.0.0.0/8, multicast, reserved, broadcast) is refused with
// IP_BAD_DESTINATION at once, and nothing is sent. Answers that come late,
// to an earlier request, are never taken for this one.
uint32_t IcmpSendEcho(HANDLE IcmpHandle, uint32_t DestinationAddress, const void* RequestData, uint16_t RequestSize,
    const IP_OPTION_INFORMATION* RequestOptions, void* ReplyBuffer, uint32_t ReplySize, uint32_t Timeout);

// Closes the handle; false when it was not open.
bool IcmpCloseHandle(HANDLE IcmpHandle);

// The status of the last IcmpSendEcho of the calling thread, also when it
// stored no answer.
uint32_t IcmpLastStatus();

// The kind of socket behind a handle, for diagnostics: true for a raw
// socket, false for a datagram socket (or no handle).
bool IcmpHandleUsesRawSocket(HANDLE IcmpHandle);

} // namespace os
