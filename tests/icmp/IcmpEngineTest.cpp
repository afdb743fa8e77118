// The ICMP engine for real, inside network namespaces of the test's own:
// nothing it sends can leave this host.
#include "os/Icmp.h"
#include "os/Winsock.h"
#include "tests/support/NetNamespace.h"

#include <gtest/gtest.h>

#include <QThread>

#include <sys/capability.h>

#include <cstring>
#include <memory>
#include <thread>

using testsupport::InsideNamespace;
using testsupport::NetNamespace;

namespace {

// A ping_group_range that admits every group id, so the kernel allows unprivileged datagram ICMP
// sockets. The tests elsewhere write "1 0", where the low bound is above the high one: an empty
// range, so no group is admitted.
const QString kAllGroups = QStringLiteral("0 2147483647");

// A reply buffer with room for the reply header and the echoed data, aligned for the header type.
// `head` copies the header out rather than reading it in place.
struct Reply {
    alignas(os::ICMP_ECHO_REPLY) unsigned char bytes[295];
    os::ICMP_ECHO_REPLY head() const
    {
        os::ICMP_ECHO_REPLY r;
        std::memcpy(&r, bytes, sizeof(r));
        return r;
    }
};

// Sends one echo request with the given TTL and timeout. The buffer is filled beforehand, so
// fields the engine leaves unwritten cannot carry over from an earlier reply. Returns the engine's
// count of replies, which is 1 or 0 in these tests.
uint32_t Echo(os::HANDLE handle, const char* to, const QByteArray& data, uint8_t ttl, uint32_t timeout, Reply& reply)
{
    os::IP_OPTION_INFORMATION options {};
    options.Ttl = ttl;
    std::memset(reply.bytes, 0xCC, sizeof(reply.bytes));
    return os::IcmpSendEcho(handle, os::inet_addr(to), data.constData(), static_cast<uint16_t>(data.size()), &options,
        reply.bytes, sizeof(reply.bytes), timeout);
}

enum class Kind { Raw, Datagram };
void PrintTo(Kind kind, std::ostream* os)
{
    *os << (kind == Kind::Raw ? "raw socket" : "datagram socket");
}

// A namespace with its loopback, where the engine opens the socket kind the
// namespace's ping_group_range leads it to: a datagram socket where our
// group is admitted, else (as root) a raw one.
class LoopbackEngine : public ::testing::TestWithParam<Kind> {
protected:
    // The order matters. The sysctl is set before the engine opens its socket, because the engine
    // picks the socket kind when the handle is created. The last assertion checks that it chose
    // the kind this parameter expects.
    void SetUp() override
    {
        if (!testsupport::CanBuildNamespaces())
            GTEST_SKIP() << "needs root and ip(8)";
        const bool datagram = GetParam() == Kind::Datagram;
        // Each parameter gets a namespace name of its own.
        ns = std::make_unique<NetNamespace>(testsupport::NamespacePrefix() + (datagram ? "dg" : "raw"));
        ASSERT_TRUE(ns->ok());
        ASSERT_TRUE(ns->Sysctl(QStringLiteral("net.ipv4.ping_group_range"), datagram ? kAllGroups : QStringLiteral("1 0")));
        // Held for the whole test. TearDown releases it before the namespace itself is dropped.
        inside = std::make_unique<InsideNamespace>(ns->name());
        ASSERT_TRUE(inside->ok());
        handle = os::IcmpCreateFile();
        ASSERT_NE(handle, os::INVALID_HANDLE_VALUE);
        ASSERT_EQ(os::IcmpHandleUsesRawSocket(handle), !datagram);
    }

    void TearDown() override
    {
        // A test that closes the handle itself resets it to INVALID_HANDLE_VALUE, so it is not
        // closed a second time here.
        if (handle != os::INVALID_HANDLE_VALUE)
            os::IcmpCloseHandle(handle);
        inside.reset();
        ns.reset();
    }

    std::unique_ptr<NetNamespace> ns;
    std::unique_ptr<InsideNamespace> inside;
    os::HANDLE handle = os::INVALID_HANDLE_VALUE;
    Reply reply;
};

TEST_P(LoopbackEngine, LoopbackAnswersAtTtl1WithTheEchoedData)
{
    const QByteArray data(32, 'a');
    // TTL 1 is enough because loopback involves no hop.
    ASSERT_EQ(Echo(handle, "127.0.0.1", data, 1, 2400, reply), 1u);
    const os::ICMP_ECHO_REPLY r = reply.head();
    EXPECT_STREQ(os::inet_ntoa(r.Address), "127.0.0.1");
    EXPECT_EQ(r.Status, os::IP_SUCCESS);
    // The round-trip time must stay below the timeout that was passed.
    EXPECT_LT(r.RoundTripTime, 2400u);
    ASSERT_EQ(r.DataSize, 32);
    EXPECT_EQ(QByteArray(static_cast<const char*>(r.Data), r.DataSize), data);
    // The engine's last status agrees with the status in the reply.
    EXPECT_EQ(os::IcmpLastStatus(), os::IP_SUCCESS);
}

// 0.0.0.0 would be routed to loopback and answer: refused, nothing was sent.
TEST_P(LoopbackEngine, AddressesOfNoOneHostAreRefusedWithoutSending)
{
    // The list covers the zero network, multicast, the reserved class and the limited broadcast.
    // It also has "*", which inet_addr turns into INADDR_NONE, the same all-ones value as the
    // limited broadcast.
    for (const char* to : { "0.0.0.0", "0.1.2.3", "224.0.0.1", "239.255.255.250", "240.0.0.1", "255.255.255.255", "*" }) {
        EXPECT_EQ(Echo(handle, to, QByteArray(32, 'a'), 1, 2400, reply), 0u) << to;
        EXPECT_EQ(reply.head().Status, os::IP_BAD_DESTINATION) << to;
        EXPECT_EQ(os::IcmpLastStatus(), os::IP_BAD_DESTINATION) << to;
    }
}

TEST_P(LoopbackEngine, ASubnetBroadcastIsABadDestination)
{
    // A veth pair with a /24 address and `brd +`, so the kernel derives the subnet's broadcast
    // address. By class, .255 here would be ordinary unicast, so the refusal comes only from the
    // namespace declaring it broadcast.
    ASSERT_TRUE(ns->Exec({ "ip", "link", "add", "v0", "type", "veth", "peer", "name", "v1" }));
    ASSERT_TRUE(ns->Exec({ "ip", "addr", "add", "10.203.0.1/24", "brd", "+", "dev", "v0" }));
    ASSERT_TRUE(ns->Exec({ "ip", "link", "set", "v0", "up" }));
    ASSERT_TRUE(ns->Exec({ "ip", "link", "set", "v1", "up" }));
    EXPECT_EQ(Echo(handle, "10.203.0.255", QByteArray(32, 'a'), 1, 2400, reply), 0u);
    EXPECT_EQ(os::IcmpLastStatus(), os::IP_BAD_DESTINATION);
}

TEST_P(LoopbackEngine, ALateAnswerIsNeverTakenForTheNextEcho)
{
    // The first echo gives up at once; its answer arrives afterwards.
    EXPECT_EQ(Echo(handle, "127.0.0.1", QByteArray("first echo"), 64, 0, reply), 0u);
    // A zero timeout gives up at once and reports a timeout in the reply.
    EXPECT_EQ(reply.head().Status, os::IP_REQ_TIMED_OUT);
    // The pause gives the first answer time to arrive and wait on the socket before the second
    // echo is sent.
    QThread::msleep(100);
    ASSERT_EQ(Echo(handle, "127.0.0.1", QByteArray("second echo"), 64, 2400, reply), 1u);
    const os::ICMP_ECHO_REPLY r = reply.head();
    // The data is compared, not just the count, so a stale answer carrying "first echo" would fail
    // the test.
    EXPECT_EQ(QByteArray(static_cast<const char*>(r.Data), r.DataSize), QByteArray("second echo"));
}

// A raw socket sees every ICMP message of the host; another program's
// flood of echo replies between two echoes must not crowd out the next answer.
TEST_P(LoopbackEngine, OtherTrafficBetweenEchoesDoesNotCrowdOutTheAnswer)
{
    ASSERT_EQ(Echo(handle, "127.0.0.1", QByteArray(32, 'a'), 64, 2400, reply), 1u);
    ASSERT_TRUE(ns->Exec({ "ping", "-q", "-f", "-c", "3000", "127.0.0.1" }));
    // The same handle must still find its own answer within the timeout, whatever the flood left
    // behind.
    EXPECT_EQ(Echo(handle, "127.0.0.1", QByteArray(32, 'a'), 64, 2400, reply), 1u);
}

TEST_P(LoopbackEngine, ASilentTargetTimesOutAndTheSocketStaysUsable)
{
    // The namespace's kernel stops answering echoes. The short timeout keeps the test quick, and
    // answering is switched back on before the same handle is used again.
    ASSERT_TRUE(ns->Sysctl(QStringLiteral("net.ipv4.icmp_echo_ignore_all"), QStringLiteral("1")));
    EXPECT_EQ(Echo(handle, "127.0.0.1", QByteArray(32, 'a'), 1, 300, reply), 0u);
    EXPECT_EQ(reply.head().Status, os::IP_REQ_TIMED_OUT);
    ASSERT_TRUE(ns->Sysctl(QStringLiteral("net.ipv4.icmp_echo_ignore_all"), QStringLiteral("0")));
    EXPECT_EQ(Echo(handle, "127.0.0.1", QByteArray(32, 'a'), 1, 2400, reply), 1u);
}

TEST_P(LoopbackEngine, AClosedHandleAndASmallBufferSendNothing)
{
    // A 60-byte buffer holds less than a reply with 32 bytes of data, so the engine refuses with
    // IP_BUF_TOO_SMALL and returns 0.
    Reply small;
    os::IP_OPTION_INFORMATION options {};
    options.Ttl = 1;
    const QByteArray data(32, 'a');
    EXPECT_EQ(os::IcmpSendEcho(handle, os::inet_addr("127.0.0.1"), data.constData(), 32, &options, small.bytes, 60, 2400), 0u);
    EXPECT_EQ(os::IcmpLastStatus(), os::IP_BUF_TOO_SMALL);
    // The first close succeeds and a second close of the same handle reports failure. An echo on
    // the closed handle then returns 0.
    EXPECT_TRUE(os::IcmpCloseHandle(handle));
    EXPECT_FALSE(os::IcmpCloseHandle(handle));
    EXPECT_EQ(Echo(handle, "127.0.0.1", data, 1, 2400, reply), 0u);
    // Marks the handle closed, so TearDown skips its own close.
    handle = os::INVALID_HANDLE_VALUE;
}

INSTANTIATE_TEST_SUITE_P(Sockets, LoopbackEngine, ::testing::Values(Kind::Raw, Kind::Datagram),
    [](const ::testing::TestParamInfo<Kind>& info) { return info.param == Kind::Raw ? "Raw" : "Datagram"; });

// Runs `body` on a thread of its own whose capability sets are changed
// first; capabilities belong to a thread, so the test's own stay as they are.
template <typename Body> void OnThreadWith(bool keepPermitted, Body body)
{
    // Capturing by reference is sound because the thread is joined before this function returns.
    std::thread worker([&] {
        cap_t caps = cap_get_proc();
        cap_value_t netRaw[] = { CAP_NET_RAW };
        // CAP_NET_RAW leaves the effective set. With `keepPermitted` false it also leaves the
        // permitted set, so it cannot be raised again.
        cap_set_flag(caps, CAP_EFFECTIVE, 1, netRaw, CAP_CLEAR);
        if (!keepPermitted)
            cap_set_flag(caps, CAP_PERMITTED, 1, netRaw, CAP_CLEAR);
        // If the change fails, the assertion returns from the lambda and `body` never runs.
        ASSERT_EQ(cap_set_proc(caps), 0);
        cap_free(caps);
        body();
    });
    worker.join();
}

class CapabilityEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::CanBuildNamespaces())
            GTEST_SKIP() << "needs root and ip(8)";
        ns = std::make_unique<NetNamespace>(testsupport::NamespacePrefix() + "cap");
        ASSERT_TRUE(ns->ok());
        // An empty group range denies datagram ICMP sockets in this namespace, so only a raw
        // socket is left.
        ASSERT_TRUE(ns->Sysctl(QStringLiteral("net.ipv4.ping_group_range"), QStringLiteral("1 0")));
        inside = std::make_unique<InsideNamespace>(ns->name());
        ASSERT_TRUE(inside->ok());
    }

    std::unique_ptr<NetNamespace> ns;
    std::unique_ptr<InsideNamespace> inside;
};

// Installed with the file capability, the program holds cap_net_raw as
// permitted only: it becomes effective just for opening the raw socket.
TEST_F(CapabilityEngine, APermittedCapabilityIsRaisedOnlyToOpenTheRawSocket)
{
    OnThreadWith(true, [] {
        const os::HANDLE handle = os::IcmpCreateFile();
        ASSERT_NE(handle, os::INVALID_HANDLE_VALUE);
        EXPECT_TRUE(os::IcmpHandleUsesRawSocket(handle));
        cap_t caps = cap_get_proc();
        cap_flag_value_t effective = CAP_SET;
        // The flag starts as CAP_SET, so a failed query cannot pass the check below by chance.
        cap_get_flag(caps, CAP_NET_RAW, CAP_EFFECTIVE, &effective);
        cap_free(caps);
        EXPECT_EQ(effective, CAP_CLEAR);
        Reply reply;
        EXPECT_EQ(Echo(handle, "127.0.0.1", QByteArray(32, 'a'), 1, 2400, reply), 1u);
        os::IcmpCloseHandle(handle);
    });
}

TEST_F(CapabilityEngine, NeitherSocketAllowedFailsTheOpen)
{
    // Without CAP_NET_RAW in any set and with datagram sockets denied, neither socket kind can be
    // opened.
    OnThreadWith(false, [] { EXPECT_EQ(os::IcmpCreateFile(), os::INVALID_HANDLE_VALUE); });
}

TEST(Winsock, StartsAreCountedAndCleanedUpOneByOne)
{
    os::WSADATA data;
    // Another part of the process may already have started, so every count is checked relative to
    // `before`.
    const int before = os::WSAStartCount();
    EXPECT_EQ(os::WSAStartup(0x0101, &data), 0);
    EXPECT_EQ(data.wVersion, 0x0101);
    EXPECT_EQ(os::WSAStartup(0x0101, &data), 0);
    // A request for version 0 is refused and not counted, as the `before + 2` below shows.
    EXPECT_EQ(os::WSAStartup(0x0000, &data), os::WSAVERNOTSUPPORTED);
    EXPECT_EQ(os::WSAStartCount(), before + 2);
    EXPECT_EQ(os::WSACleanup(), 0);
    EXPECT_EQ(os::WSACleanup(), 0);
    EXPECT_EQ(os::WSAStartCount(), before);
    // An extra cleanup fails only when nothing was started to begin with.
    if (before == 0) {
        EXPECT_EQ(os::WSACleanup(), os::SOCKET_ERROR);
    }
}

TEST(Winsock, AddressTextsConvertTheWayTheSocketsLayerAlwaysDid)
{
    // Shows the accepted classic forms: a leading 0 means octal (010 is 8), short forms fill in
    // zero parts (127.1), and hex parts are read. So "09" below is a bad octal part.
    const std::vector<std::pair<const char*, const char*>> cases = { { "192.168.10.200", "192.168.10.200" },
        { "10.0.0.01", "10.0.0.1" }, { "10.0.0.010", "10.0.0.8" }, { "127.1", "127.0.0.1" }, { "0x7f.0.0.1", "127.0.0.1" } };
    for (const auto& [text, dotted] : cases)
        EXPECT_STREQ(os::inet_ntoa(os::inet_addr(text)), dotted) << text;
    for (const char* bad : { "", "*", "10.0.0.256", "a.b.c.d", "10.0.0.09" })
        EXPECT_EQ(os::inet_addr(bad), INADDR_NONE) << bad;
    EXPECT_EQ(os::inet_addr(nullptr), INADDR_NONE);
    EXPECT_EQ(os::lstrlenA("10.0.0.1"), 8);
    // A null string has length 0 rather than being read.
    EXPECT_EQ(os::lstrlenA(nullptr), 0);
}

} // namespace
