// Recognising the answers to one echo request from the bytes a socket reads.
#include "os/IcmpPacket.h"
#include "os/Icmp.h"
#include "os/Winsock.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <random>
#include <string>

using namespace os::icmp;
using Bytes = std::vector<uint8_t>;

namespace {

// The client sends, the router lies between, and the target answers. All three are in network byte
// order.
const uint32_t kTarget = os::inet_addr("10.201.4.2");
const uint32_t kRouter = os::inet_addr("10.201.2.2");
const uint32_t kClient = os::inet_addr("10.201.1.2");
// Every packet meant to match is built with this id and sequence. The last field is set, so the id
// is checked as well, unlike `anyId` further down.
const Probe kProbe { kTarget, 0x1234, 0x0042, true };

// Writes in network byte order, high byte first.
void Put16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

void PutAddress(Bytes& b, size_t at, uint32_t a)
{
    // inet_addr already gives network order, so the four bytes are copied as they are.
    std::memcpy(b.data() + at, &a, 4);
}

// An IPv4 header (with `optionWords` words of options) in front of a payload.
Bytes Ip(uint32_t from, uint32_t to, const Bytes& payload, int optionWords = 0, uint8_t protocol = 1)
{
    // For example, 3 option words give a 32-byte header and a first byte of 0x48: version 4,
    // header length 8 words.
    const size_t headerLength = 20 + 4 * static_cast<size_t>(optionWords);
    Bytes b(headerLength, 0);
    b[0] = static_cast<uint8_t>(0x40 | (headerLength / 4));
    // The total length counts the header and the payload. TTL 64 and protocol 1 (ICMP) are fixed
    // unless a caller overrides the protocol.
    Put16(b, 2, static_cast<uint16_t>(headerLength + payload.size()));
    b[8] = 64;
    b[9] = protocol;
    PutAddress(b, 12, from);
    PutAddress(b, 16, to);
    for (size_t i = 20; i < headerLength; ++i)
        b[i] = 1; // no-operation options
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// An ICMP message with a correct checksum.
Bytes Icmp(uint8_t type, uint8_t code, uint16_t id, uint16_t sequence, const Bytes& rest)
{
    Bytes b(8, 0);
    b[0] = type;
    b[1] = code;
    Put16(b, 4, id);
    Put16(b, 6, sequence);
    b.insert(b.end(), rest.begin(), rest.end());
    // The checksum is computed with its field still zero and stored in memory order as returned,
    // without a byte swap.
    const uint16_t sum = Checksum(b);
    std::memcpy(b.data() + 2, &sum, 2);
    return b;
}

const Bytes kData(32, 'a');

// The defaults build exactly the request that kProbe is looking for.
Bytes OurRequest(uint16_t id = kProbe.id, uint16_t sequence = kProbe.sequence, uint32_t to = kTarget, int optionWords = 0)
{
    return Ip(kClient, to, EchoRequest(id, sequence, kData), optionWords);
}

// An error from a node that quotes a request's IP header and 8 bytes.
Bytes ErrorQuoting(uint8_t type, uint8_t code, const Bytes& request, size_t quoteBeyondHeader = 8, int outerOptions = 0)
{
    // The default quote is the request's IP header plus its 8-byte ICMP header, with the id at
    // bytes 4–5 and the sequence at bytes 6–7. A quote of 6 bytes therefore loses the sequence.
    const size_t headerLength = static_cast<size_t>(request[0] & 0x0F) * 4;
    const Bytes quote(request.begin(), request.begin() + static_cast<long>(headerLength + quoteBeyondHeader));
    // The outer message goes from the router to the client, with a zero id and sequence of its
    // own.
    return Ip(kRouter, kClient, Icmp(type, code, 0, 0, quote), outerOptions);
}

struct RawCase {
    const char* name;
    Bytes packet;
    bool matches;
    uint32_t from;
    uint32_t status;
};

void PrintTo(const RawCase& c, std::ostream* os)
{
    *os << c.name;
}

class RawPackets : public ::testing::TestWithParam<RawCase> { };

TEST_P(RawPackets, AreTakenOnlyWhenTheyAnswerTheProbe)
{
    const RawCase& c = GetParam();
    // The expected source and status are checked only when the packet was taken.
    const auto answer = DecodeRawPacket(c.packet, kProbe);
    ASSERT_EQ(answer.has_value(), c.matches);
    if (answer) {
        EXPECT_EQ(answer->from, c.from);
        EXPECT_EQ(StatusOf(*answer), c.status);
    }
}

Bytes Corrupted(Bytes b, size_t at)
{
    // At offset 30 in a plain echo reply this is the third data byte (20 header bytes plus 8 ICMP
    // bytes), so only the checksum can catch the change.
    b[at] ^= 0x5A;
    return b;
}

Bytes Truncated(Bytes b, size_t by)
{
    // Leaves the packet shorter than the total length its header declares.
    b.resize(b.size() - by);
    return b;
}

// An echo reply is taken only from the target, with our id and sequence and a valid checksum. An
// error is taken only when it quotes our id, our sequence, our target and at least the 8 ICMP
// bytes. Our own request, which is of the request type, is never taken, and neither is anything
// that is not ICMP.
INSTANTIATE_TEST_SUITE_P(Cases, RawPackets,
    ::testing::Values(RawCase { "echo reply from the target", Ip(kTarget, kClient, Icmp(kEchoReply, 0, 0x1234, 0x42, kData)),
                          true, kTarget, os::IP_SUCCESS },
        RawCase { "echo reply behind IP options", Ip(kTarget, kClient, Icmp(kEchoReply, 0, 0x1234, 0x42, kData), 3), true,
            kTarget, os::IP_SUCCESS },
        RawCase {
            "echo reply of another process (id)", Ip(kTarget, kClient, Icmp(kEchoReply, 0, 0x9999, 0x42, kData)), false, 0, 0 },
        RawCase { "late echo reply to an earlier request (sequence)",
            Ip(kTarget, kClient, Icmp(kEchoReply, 0, 0x1234, 0x41, kData)), false, 0, 0 },
        RawCase { "echo reply from another node", Ip(kRouter, kClient, Icmp(kEchoReply, 0, 0x1234, 0x42, kData)), false, 0, 0 },
        RawCase { "echo reply with a bad checksum", Corrupted(Ip(kTarget, kClient, Icmp(kEchoReply, 0, 0x1234, 0x42, kData)), 30),
            false, 0, 0 },
        RawCase { "our own request seen on loopback", OurRequest(), false, 0, 0 },
        RawCase { "time exceeded quoting our request", ErrorQuoting(kTimeExceeded, 0, OurRequest()), true, kRouter,
            os::IP_TTL_EXPIRED_TRANSIT },
        RawCase { "time exceeded behind IP options", ErrorQuoting(kTimeExceeded, 0, OurRequest(), 8, 2), true, kRouter,
            os::IP_TTL_EXPIRED_TRANSIT },
        RawCase { "time exceeded quoting a request with IP options",
            ErrorQuoting(kTimeExceeded, 0, OurRequest(0x1234, 0x42, kTarget, 1)), true, kRouter, os::IP_TTL_EXPIRED_TRANSIT },
        RawCase { "time exceeded quoting the whole request", ErrorQuoting(kTimeExceeded, 0, OurRequest(), 40), true, kRouter,
            os::IP_TTL_EXPIRED_TRANSIT },
        RawCase { "host unreachable quoting our request", ErrorQuoting(kDestinationUnreachable, 1, OurRequest()), true, kRouter,
            os::IP_DEST_HOST_UNREACHABLE },
        RawCase { "net unreachable quoting our request", ErrorQuoting(kDestinationUnreachable, 0, OurRequest()), true, kRouter,
            os::IP_DEST_NET_UNREACHABLE },
        RawCase { "time exceeded of another process's request", ErrorQuoting(kTimeExceeded, 0, OurRequest(0x7777)), false, 0, 0 },
        RawCase { "time exceeded of an earlier request", ErrorQuoting(kTimeExceeded, 0, OurRequest(0x1234, 0x41)), false, 0, 0 },
        RawCase { "time exceeded of a request to another target",
            ErrorQuoting(kTimeExceeded, 0, OurRequest(0x1234, 0x42, kRouter)), false, 0, 0 },
        RawCase { "time exceeded quoting too little", ErrorQuoting(kTimeExceeded, 0, OurRequest(), 6), false, 0, 0 },
        RawCase {
            "packet cut short of its total length", Truncated(ErrorQuoting(kTimeExceeded, 0, OurRequest()), 1), false, 0, 0 },
        RawCase { "not ICMP", Ip(kTarget, kClient, Icmp(kEchoReply, 0, 0x1234, 0x42, kData), 0, 17), false, 0, 0 },
        RawCase { "header shorter than an IP header", Bytes { 0x45, 0, 0, 10 }, false, 0, 0 },
        RawCase { "empty", Bytes {}, false, 0, 0 }),
    [](const ::testing::TestParamInfo<RawCase>& info) { return testsupport::CaseName(info.param.name); });

TEST(RawPackets, BadHeaderFieldsAreRefused)
{
    Bytes v6 = Ip(kTarget, kClient, Icmp(kEchoReply, 0, 0x1234, 0x42, kData));
    // 0x65 declares version 6. 0x44 declares a header of 4 words, 16 bytes, which is below the
    // 20-byte minimum.
    v6[0] = 0x65;
    EXPECT_FALSE(DecodeRawPacket(v6, kProbe));
    Bytes shortIhl = v6;
    shortIhl[0] = 0x44;
    EXPECT_FALSE(DecodeRawPacket(shortIhl, kProbe));
    // 60 bytes of header leave 4 of the packet's 64 for the 8 of an ICMP
    // header.
    Bytes hugeIhl = v6;
    hugeIhl[0] = 0x4F;
    hugeIhl.resize(64);
    // The declared total length is kept equal to the real size, so only the header length is at
    // fault.
    Put16(hugeIhl, 2, 64);
    EXPECT_FALSE(DecodeRawPacket(hugeIhl, kProbe));
}

TEST(RawPackets, EchoedDataIsHandedBack)
{
    const Bytes packet = Ip(kTarget, kClient, Icmp(kEchoReply, 0, 0x1234, 0x42, kData));
    const auto answer = DecodeRawPacket(packet, kProbe);
    ASSERT_TRUE(answer);
    // The data handed back is the payload after the 8-byte ICMP header.
    EXPECT_EQ(Bytes(answer->data.begin(), answer->data.end()), kData);
}

// A datagram socket yields the ICMP message without an IP header, so the source is passed in
// separately. The 7-byte case is shorter than an ICMP header.
TEST(DatagramMessages, OnlyTheTargetsReplyWithOurSequence)
{
    const Bytes reply = Icmp(kEchoReply, 0, 0x1234, 0x42, kData);
    EXPECT_TRUE(DecodeDatagramMessage(reply, kTarget, kProbe));
    EXPECT_FALSE(DecodeDatagramMessage(reply, kRouter, kProbe));
    EXPECT_FALSE(DecodeDatagramMessage(Icmp(kEchoReply, 0, 0x1234, 0x41, kData), kTarget, kProbe));
    EXPECT_FALSE(DecodeDatagramMessage(Icmp(kEchoRequest, 0, 0x1234, 0x42, kData), kTarget, kProbe));
    EXPECT_FALSE(DecodeDatagramMessage(Bytes(reply.begin(), reply.begin() + 7), kTarget, kProbe));
    // Where the kernel's id is not known, the sequence alone decides.
    Probe anyId = kProbe;
    anyId.matchId = false;
    // An id that does not match is accepted here, because matchId is off.
    EXPECT_TRUE(DecodeDatagramMessage(Icmp(kEchoReply, 0, 0x5555, 0x42, kData), kTarget, anyId));
}

TEST(QueuedErrors, TakenOnlyFromIcmpAndWhenTheyQuoteTheProbe)
{
    const Bytes quoted = EchoRequest(0x1234, 0x42, kData);
    // The fourth field becomes the answer's source. The quoted bytes start at the ICMP header,
    // with no IP header in front.
    const QueuedError ours { kOriginIcmp, kTimeExceeded, 0, kRouter, kTarget, quoted };
    const auto answer = DecodeQueuedError(ours, kProbe);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->from, kRouter);
    EXPECT_EQ(StatusOf(*answer), os::IP_TTL_EXPIRED_TRANSIT);

    QueuedError local = ours;
    local.origin = 1; // raised by this host's own stack
    EXPECT_FALSE(DecodeQueuedError(local, kProbe));
    QueuedError elsewhere = ours;
    elsewhere.destination = kRouter;
    EXPECT_FALSE(DecodeQueuedError(elsewhere, kProbe));
    const Bytes earlier = EchoRequest(0x1234, 0x41, kData);
    QueuedError late = ours;
    late.quoted = earlier;
    EXPECT_FALSE(DecodeQueuedError(late, kProbe));
    QueuedError cut = ours;
    // Seven bytes cut off the last byte of the quoted sequence.
    cut.quoted = std::span<const uint8_t>(quoted.data(), 7);
    EXPECT_FALSE(DecodeQueuedError(cut, kProbe));
    QueuedError quench = ours;
    // Type 4 is not one of the error types taken.
    quench.type = 4;
    EXPECT_FALSE(DecodeQueuedError(quench, kProbe));
    QueuedError unreachable = ours;
    unreachable.type = kDestinationUnreachable;
    unreachable.code = 3;
    ASSERT_TRUE(DecodeQueuedError(unreachable, kProbe));
    // Code 3 of destination unreachable maps to a port-unreachable status.
    EXPECT_EQ(StatusOf(*DecodeQueuedError(unreachable, kProbe)), os::IP_DEST_PORT_UNREACHABLE);
}

TEST(Checksum, MatchesTheInternetChecksum)
{
    // The worked example of RFC 1071: the sum is ddf2, stored inverted.
    const Bytes words { 0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7 };
    EXPECT_EQ(ntohs(Checksum(words)), 0x220d);
    // A message summed with its own checksum in place gives zero. For the odd-length case, the
    // last byte is summed as if padded.
    EXPECT_EQ(Checksum(EchoRequest(0xBEEF, 7, kData)), 0);
    EXPECT_EQ(Checksum(EchoRequest(1, 2, Bytes { 0x61, 0x62, 0x63 })), 0); // odd length
}

TEST(Destinations, OnlyOneHostsAddressesAreSentTo)
{
    const std::vector<std::pair<const char*, bool>> cases = { { "127.0.0.1", true }, { "10.201.4.2", true },
        { "223.255.255.254", true }, { "1.0.0.0", true }, { "0.0.0.0", false }, { "0.1.2.3", false }, { "224.0.0.1", false },
        { "239.255.255.250", false }, { "240.0.0.1", false }, { "255.255.255.255", false } };
    for (const auto& [text, unicast] : cases)
        EXPECT_EQ(IsUnicastDestination(os::inet_addr(text)), unicast) << text;
    // INADDR_NONE, the all-ones value, is also refused.
    EXPECT_FALSE(IsUnicastDestination(INADDR_NONE));
}

// Whatever bytes arrive, the decoder neither reads past them nor takes them
// for an answer that is not there.
TEST(Fuzz, RandomAndMutatedPacketsAreSafe)
{
    // A fixed seed, so any failure repeats on the next run.
    std::mt19937 random(20261217);
    const Bytes valid = ErrorQuoting(kTimeExceeded, 0, OurRequest());
    int taken = 0;
    for (int round = 0; round < 20000; ++round) {
        Bytes packet;
        // Even rounds use random bytes, up to 127 of them. Odd rounds change one byte of a valid
        // time-exceeded packet and then cut it to any length from 0 to its full size.
        if (round % 2 == 0) {
            packet.resize(random() % 128);
            for (uint8_t& byte : packet)
                byte = static_cast<uint8_t>(random());
        } else {
            packet = valid;
            packet[random() % packet.size()] = static_cast<uint8_t>(random());
            packet.resize(random() % (packet.size() + 1));
        }
        const auto raw = DecodeRawPacket(packet, kProbe);
        if (raw) {
            ++taken;
            uint32_t source;
            std::memcpy(&source, packet.data() + 12, 4);
            // Whatever is taken must name as its source the outer header's bytes 12–15, never a
            // field read from elsewhere.
            EXPECT_EQ(raw->from, source);
        }
        // The other two decoders are run only for their bounds. Their results are ignored.
        if (packet.size() >= 8) {
            DecodeDatagramMessage(packet, kTarget, kProbe);
            DecodeQueuedError({ kOriginIcmp, packet[0], packet[1], kRouter, kTarget, packet }, kProbe);
        }
    }
    EXPECT_GT(taken, 0); // mutations of unused bytes still answer
}

} // namespace
