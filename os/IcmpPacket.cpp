/*
 * Builds ICMP echo requests and recognises the answer to one probe in three forms: a whole IPv4
 * packet from a raw socket, a bare ICMP message from a datagram socket, and an entry from the
 * socket's error queue. Each decoder requires the target and the probe's sequence, and its id
 * where checked, so any other packet yields nullopt. StatusOf maps an answer's type and code to
 * the Windows-style status.
 */
#include "os/IcmpPacket.h"

#include "os/Icmp.h"

#include <arpa/inet.h>

#include <cstring>

namespace os::icmp {
namespace {

uint16_t Read16(std::span<const uint8_t> bytes, size_t offset)
{
    // Reads big-endian: the bytes 0x12 0x34 give 0x1234.
    return static_cast<uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

uint32_t ReadAddress(std::span<const uint8_t> bytes, size_t offset)
{
    uint32_t address;
    std::memcpy(&address, bytes.data() + offset, sizeof(address));
    return address;
}

// The IPv4 header at the head of the bytes: its length, or 0 when the
// bytes do not start with a well-formed one followed by `atLeast` bytes.
size_t IpHeaderLength(std::span<const uint8_t> bytes, size_t atLeast)
{
    if (bytes.size() < kMinIpHeaderSize || (bytes[0] >> 4) != 4)
        return 0;
    // The low nibble counts 32-bit words, so a first byte of 0x45 gives 5 × 4 = 20 bytes.
    const size_t length = static_cast<size_t>(bytes[0] & 0x0F) * 4;
    if (length < kMinIpHeaderSize || bytes.size() < length + atLeast)
        return 0;
    return length;
}

bool QuotesProbe(std::span<const uint8_t> echo, const Probe& probe)
{
    return echo.size() >= kHeaderSize && echo[0] == kEchoRequest && (!probe.matchId || Read16(echo, 4) == probe.id)
        && Read16(echo, 6) == probe.sequence;
}

bool IsError(uint8_t type)
{
    return type == kTimeExceeded || type == kDestinationUnreachable;
}

} // namespace

uint16_t Checksum(std::span<const uint8_t> bytes)
{
    // One's-complement sum of 16-bit big-endian words, with an odd last byte padded with zero.
    // Carries are folded back in until the sum fits 16 bits.
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2)
        sum += static_cast<uint32_t>((bytes[i] << 8) | bytes[i + 1]);
    if (i < bytes.size())
        sum += static_cast<uint32_t>(bytes[i] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    // Returned in network order so it can be copied straight into a packet. Over a message whose
    // checksum is correct, the result is 0.
    return htons(static_cast<uint16_t>(~sum));
}

std::vector<uint8_t> EchoRequest(uint16_t id, uint16_t sequence, std::span<const uint8_t> data)
{
    std::vector<uint8_t> packet(kHeaderSize + data.size(), 0);
    packet[0] = kEchoRequest;
    packet[4] = static_cast<uint8_t>(id >> 8);
    packet[5] = static_cast<uint8_t>(id);
    packet[6] = static_cast<uint8_t>(sequence >> 8);
    packet[7] = static_cast<uint8_t>(sequence);
    if (!data.empty())
        std::memcpy(packet.data() + kHeaderSize, data.data(), data.size());
    // Computed while the checksum field is still zero, as the vector was zero-filled.
    const uint16_t sum = Checksum(packet);
    std::memcpy(packet.data() + 2, &sum, sizeof(sum));
    return packet;
}

std::optional<Answer> DecodeRawPacket(std::span<const uint8_t> packet, const Probe& probe)
{
    const size_t ipLength = IpHeaderLength(packet, kHeaderSize);
    // Byte 9 of the IP header is the protocol number.
    if (ipLength == 0 || packet[9] != 1 /* ICMP */)
        return std::nullopt;
    // The datagram may be shorter than what was read, never longer.
    const size_t total = Read16(packet, 2);
    // total is the datagram length from bytes 2 and 3. It must cover at least the ICMP header and
    // may not run past the bytes read.
    if (total < ipLength + kHeaderSize || total > packet.size())
        return std::nullopt;
    const std::span<const uint8_t> message = packet.subspan(ipLength, total - ipLength);
    // A raw socket gets what arrived, corrupt or not.
    if (Checksum(message) != 0)
        return std::nullopt;
    const uint32_t source = ReadAddress(packet, 12);
    const uint8_t type = message[0];
    if (type == kEchoReply) {
        if (source != probe.target || Read16(message, 4) != probe.id || Read16(message, 6) != probe.sequence)
            return std::nullopt;
        return Answer { source, type, message[1], message.subspan(kHeaderSize) };
    }
    if (!IsError(type))
        return std::nullopt;
    // The error quotes the IP header of our request and its first 8 bytes.
    const std::span<const uint8_t> quoted = message.subspan(kHeaderSize);
    const size_t quotedIpLength = IpHeaderLength(quoted, kHeaderSize);
    // Bytes 16 to 19 of the quoted header hold the destination the request was sent to, which must
    // be the probe's target.
    if (quotedIpLength == 0 || quoted[9] != 1 || ReadAddress(quoted, 16) != probe.target
        || !QuotesProbe(quoted.subspan(quotedIpLength), probe))
        return std::nullopt;
    return Answer { source, type, message[1], {} };
}

std::optional<Answer> DecodeDatagramMessage(std::span<const uint8_t> message, uint32_t source, const Probe& probe)
{
    // The kernel checked the checksum and delivers only our id's messages,
    // and only Echo Replies: errors go to the error queue.
    if (message.size() < kHeaderSize || message[0] != kEchoReply || source != probe.target)
        return std::nullopt;
    if ((probe.matchId && Read16(message, 4) != probe.id) || Read16(message, 6) != probe.sequence)
        return std::nullopt;
    return Answer { source, kEchoReply, message[1], message.subspan(kHeaderSize) };
}

std::optional<Answer> DecodeQueuedError(const QueuedError& error, const Probe& probe)
{
    if (error.origin != kOriginIcmp || !IsError(error.type) || error.destination != probe.target
        || !QuotesProbe(error.quoted, probe))
        return std::nullopt;
    return Answer { error.offender, error.type, error.code, {} };
}

uint32_t StatusOf(const Answer& answer)
{
    switch (answer.type) {
    case kEchoReply:
        return IP_SUCCESS;
    case kTimeExceeded:
        // Code 1 of Time Exceeded means the reassembly time expired. Every other code is taken as
        // TTL expired in transit.
        return answer.code == 1 ? IP_TTL_EXPIRED_REASSEM : IP_TTL_EXPIRED_TRANSIT;
    case kDestinationUnreachable:
        switch (answer.code) {
        case 0:
            return IP_DEST_NET_UNREACHABLE;
        case 2:
            return IP_DEST_PROT_UNREACHABLE;
        case 3:
            return IP_DEST_PORT_UNREACHABLE;
        case 4:
            return IP_PACKET_TOO_BIG;
        // Codes with no status of their own, code 1 included, report the host as unreachable.
        default:
            return IP_DEST_HOST_UNREACHABLE;
        }
    default:
        return IP_GENERAL_FAILURE;
    }
}

bool IsUnicastDestination(uint32_t address)
{
    const uint32_t host = ntohl(address);
    return (host >> 24) != 0 && (host >> 28) < 0xE;
}

} // namespace os::icmp
