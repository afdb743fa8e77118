#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Building echo requests and recognising the answers to one of them, from
// bytes alone, so that what the sockets hand us can be checked without a
// socket. Addresses are IPv4 in network byte order.
namespace os::icmp {

inline constexpr uint8_t kEchoReply = 0;
inline constexpr uint8_t kDestinationUnreachable = 3;
inline constexpr uint8_t kEchoRequest = 8;
inline constexpr uint8_t kTimeExceeded = 11;

inline constexpr size_t kHeaderSize = 8;
inline constexpr size_t kMinIpHeaderSize = 20;

// The echo request whose answer we wait for.
struct Probe {
    uint32_t target = 0;
    uint16_t id = 0; // in host order
    uint16_t sequence = 0; // in host order
    bool matchId = true; // false where the kernel owns the id and has not told us
};

// An answer to the probe: the target's Echo Reply, or a node's error that
// quotes the probe.
struct Answer {
    uint32_t from = 0;
    uint8_t type = 0;
    uint8_t code = 0;
    std::span<const uint8_t> data; // the echoed data of an Echo Reply
};

// The Internet checksum of the bytes (one's complement of the one's
// complement sum of 16-bit words), in network byte order as it is stored.
uint16_t Checksum(std::span<const uint8_t> bytes);

// An echo request: header with id, sequence and checksum, then the data.
std::vector<uint8_t> EchoRequest(uint16_t id, uint16_t sequence, std::span<const uint8_t> data);

// What a raw ICMP socket reads: a whole IPv4 packet, header included.
std::optional<Answer> DecodeRawPacket(std::span<const uint8_t> packet, const Probe& probe);

// What a datagram ICMP socket reads: the ICMP message alone, from `source`.
std::optional<Answer> DecodeDatagramMessage(std::span<const uint8_t> message, uint32_t source, const Probe& probe);

// An ICMP error queued on a datagram socket: its type and code, the node
// that sent it, the original destination, and the quoted echo header.
struct QueuedError {
    uint8_t origin = 0; // where the error came from; only ICMP ones count
    uint8_t type = 0;
    uint8_t code = 0;
    uint32_t offender = 0;
    uint32_t destination = 0;
    std::span<const uint8_t> quoted;
};
inline constexpr uint8_t kOriginIcmp = 2;
std::optional<Answer> DecodeQueuedError(const QueuedError& error, const Probe& probe);

// The status an answer is reported with (IP_SUCCESS, IP_TTL_EXPIRED_TRANSIT,
// IP_DEST_HOST_UNREACHABLE, ...).
uint32_t StatusOf(const Answer& answer);

// True for an address that names one host we may send an echo to: not in
// 0.0.0.0/8 ("this network"), 224.0.0.0/4 (multicast) or 240.0.0.0/4
// (reserved, with the limited broadcast 255.255.255.255).
bool IsUnicastDestination(uint32_t address);

} // namespace os::icmp
