// What the ICMP engine's echo requests look like on a link, captured in a
// pair of network namespaces of the test's own.
#include "os/Icmp.h"
#include "os/Winsock.h"
#include "tests/support/NetNamespace.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

using testsupport::InsideNamespace;
using testsupport::NetNamespace;

namespace {

enum class Kind { Raw, Datagram };
void PrintTo(Kind kind, std::ostream* os)
{
    *os << (kind == Kind::Raw ? "raw socket" : "datagram socket");
}

const char* const kSenderAddress = "10.204.0.1";
const char* const kPeerAddress = "10.204.0.2";

// The sender's namespace and a peer's, joined by one veth pair; the peer
// captures every IP packet that arrives on its end of the link.
class EchoOnTheWire : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        if (!testsupport::CanBuildNamespaces())
            GTEST_SKIP() << "needs root and ip(8)";
        const QString prefix = testsupport::NamespacePrefix();
        sender = std::make_unique<NetNamespace>(prefix + "ws");
        peer = std::make_unique<NetNamespace>(prefix + "wp");
        ASSERT_TRUE(sender->ok() && peer->ok());
        ASSERT_TRUE(sender->Exec({ "ip", "link", "add", "w0", "type", "veth", "peer", "name", "w1", "netns", peer->name() }));
        ASSERT_TRUE(sender->Exec({ "ip", "addr", "add", QStringLiteral("%1/24").arg(kSenderAddress), "dev", "w0" }));
        ASSERT_TRUE(peer->Exec({ "ip", "addr", "add", QStringLiteral("%1/24").arg(kPeerAddress), "dev", "w1" }));
        ASSERT_TRUE(sender->Exec({ "ip", "link", "set", "w0", "up" }));
        ASSERT_TRUE(peer->Exec({ "ip", "link", "set", "w1", "up" }));
        ASSERT_TRUE(sender->Sysctl(QStringLiteral("net.ipv4.ping_group_range"),
            GetParam() == Kind::Datagram ? QStringLiteral("0 2147483647") : QStringLiteral("1 0")));

        InsideNamespace inPeer(peer->name());
        ASSERT_TRUE(inPeer.ok());
        capture = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP));
        ASSERT_GE(capture, 0);
        sockaddr_ll link {};
        link.sll_family = AF_PACKET;
        link.sll_protocol = htons(ETH_P_IP);
        link.sll_ifindex = static_cast<int>(::if_nametoindex("w1"));
        ASSERT_NE(link.sll_ifindex, 0);
        ASSERT_EQ(::bind(capture, reinterpret_cast<sockaddr*>(&link), sizeof(link)), 0);
    }

    void TearDown() override
    {
        if (capture >= 0)
            ::close(capture);
        peer.reset();
        sender.reset();
    }

    // The IP headers of the echo requests that reached the peer so far.
    std::vector<iphdr> CapturedRequests() const
    {
        std::vector<iphdr> requests;
        unsigned char packet[2048];
        for (;;) {
            const ssize_t n = ::recv(capture, packet, sizeof(packet), MSG_DONTWAIT);
            if (n < 0)
                break;
            iphdr ip;
            if (static_cast<size_t>(n) < sizeof(ip))
                continue;
            std::memcpy(&ip, packet, sizeof(ip));
            const size_t headerSize = ip.ihl * 4u;
            if (ip.protocol != IPPROTO_ICMP || static_cast<size_t>(n) <= headerSize || packet[headerSize] != ICMP_ECHO)
                continue;
            requests.push_back(ip);
        }
        return requests;
    }

    std::unique_ptr<NetNamespace> sender;
    std::unique_ptr<NetNamespace> peer;
    int capture = -1;
};

// Only the TTL is set: type of service, flags (no Don't Fragment) and
// options stay zero, whichever socket kind the engine opened.
TEST_P(EchoOnTheWire, OnlyTheTtlIsSetInTheIpHeader)
{
    InsideNamespace inSender(sender->name());
    ASSERT_TRUE(inSender.ok());
    const os::HANDLE handle = os::IcmpCreateFile();
    ASSERT_NE(handle, os::INVALID_HANDLE_VALUE);
    EXPECT_EQ(os::IcmpHandleUsesRawSocket(handle), GetParam() == Kind::Raw);

    const QByteArray data(32, 'a');
    alignas(os::ICMP_ECHO_REPLY) unsigned char reply[295];
    for (const uint8_t ttl : { 1, 64 }) {
        os::IP_OPTION_INFORMATION options {};
        options.Ttl = ttl;
        // The reply proves that the request went over the link.
        EXPECT_EQ(
            os::IcmpSendEcho(handle, os::inet_addr(kPeerAddress), data.constData(), 32, &options, reply, sizeof(reply), 2400),
            1u);
    }
    os::IcmpCloseHandle(handle);

    const std::vector<iphdr> requests = CapturedRequests();
    ASSERT_EQ(requests.size(), 2u);
    for (size_t i = 0; i < requests.size(); ++i) {
        const iphdr& ip = requests[i];
        EXPECT_EQ(ip.ttl, i == 0 ? 1 : 64);
        EXPECT_EQ(ntohs(ip.frag_off), 0) << "flags and fragment offset";
        EXPECT_EQ(ip.tos, 0);
        EXPECT_EQ(ip.ihl, 5) << "no IP options";
        EXPECT_EQ(ip.saddr, os::inet_addr(kSenderAddress));
        EXPECT_EQ(ntohs(ip.tot_len), sizeof(iphdr) + 8 + 32);
    }
}

INSTANTIATE_TEST_SUITE_P(Sockets, EchoOnTheWire, ::testing::Values(Kind::Raw, Kind::Datagram),
    [](const ::testing::TestParamInfo<Kind>& info) { return info.param == Kind::Raw ? "Raw" : "Datagram"; });

} // namespace
