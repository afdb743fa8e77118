// The tracer with the real ICMP engine: on loopback, and through a routed
// network of namespaces the test builds itself and removes afterwards.
#include "ScriptedEcho.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/ScriptedDialogs.h"

#include "platform/ListView.h"
#include "tools/EchoService.h"
#include "tools/ModTrace.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

using testsupport::InsideNamespace;

namespace {

// Script that builds the lab ("up"), takes it down ("down") and silences a router ("silence"),
// always given the namespace prefix.
const QString kLab = QStringLiteral(LORVANE_SOURCE_DIR "/tests/support/route-lab.sh");

// Joins each row's text and its two sub-items with '|'; items are numbered from 1.
QStringList Rows(platform::ListView& list)
{
    QStringList result;
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        const platform::ListItem item = list.ListItems().Item(i);
        result << item.Text() + QLatin1Char('|') + item.SubItems(1) + QLatin1Char('|') + item.SubItems(2);
    }
    return result;
}

class RealTrace : public ::testing::Test {
protected:
    // The same list size as in TraceRouteTest, where the column widths are worked out from the
    // list width.
    RealTrace() { list.resize(289, 329); }

    QStringList TraceTo(const QString& target)
    {
        trace.TraceRoute(target);
        return Rows(list);
    }

    testsupport::ScriptedDialogs dialogs;
    tools::SystemEchoService service;
    platform::ListView list;
    // Declared after list and service, which it holds, so it is built after them and destroyed
    // before them. Its yield callback processes pending Qt events.
    tools::ModTrace trace { list, service, [] { QCoreApplication::processEvents(); } };
};

TEST_F(RealTrace, LoopbackAnswersAtTtl1)
{
    // Opens and closes an ICMP handle only to learn whether this user may send; if not, the test
    // is skipped.
    const os::HANDLE probe = os::IcmpCreateFile();
    if (probe == os::INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "this user may open no ICMP socket";
    os::IcmpCloseHandle(probe);
    const int starts = os::WSAStartCount();
    EXPECT_EQ(TraceTo(QStringLiteral("127.0.0.1")), QStringList({ "1|<10 ms|127.0.0.1" }));
    // An unchanged start count shows that the trace cleaned up each sockets start it made.
    EXPECT_EQ(os::WSAStartCount(), starts);
    EXPECT_TRUE(dialogs.shown.empty());
}

enum class Kind { Raw, Datagram };
void PrintTo(Kind kind, std::ostream* os)
{
    *os << (kind == Kind::Raw ? "raw socket" : "datagram socket");
}

// client - r1 - r2 - r3 - target, built by route-lab.sh.
class RoutedTrace : public RealTrace, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override
    {
        if (!testsupport::CanBuildNamespaces())
            GTEST_SKIP() << "needs root and ip(8)";
        prefix = testsupport::NamespacePrefix();
        // Set before the lab is built, so TearDown still runs "down" when "up" fails partway.
        built = true;
        ASSERT_TRUE(testsupport::Run(kLab, { "up", prefix }));
        // In the client namespace, the range "1 0" is empty, so no group may open datagram ICMP
        // sockets and the engine needs a raw socket. "0 2147483647" lets every group open datagram
        // sockets.
        ASSERT_TRUE(Client({ "sysctl", "-q", "-w",
            GetParam() == Kind::Datagram ? "net.ipv4.ping_group_range=0 2147483647" : "net.ipv4.ping_group_range=1 0" }));
        inside = std::make_unique<InsideNamespace>(prefix + "-c");
        ASSERT_TRUE(inside->ok());
    }

    void TearDown() override
    {
        // Released before the lab is taken down, so nothing of this fixture still refers to the
        // client namespace when it is removed.
        inside.reset();
        if (built)
            testsupport::Run(kLab, { "down", prefix });
    }

    bool Client(const QStringList& command)
    {
        // Runs the command inside the client namespace, named prefix plus "-c".
        return testsupport::Run(QStringLiteral("ip"), QStringList { "netns", "exec", prefix + "-c" } + command);
    }

    QString prefix;
    bool built = false;
    std::unique_ptr<InsideNamespace> inside;
};

TEST_P(RoutedTrace, EachRouterAnswersAtItsTtlAndTheTargetEndsTheTrace)
{
    EXPECT_EQ(TraceTo(QStringLiteral("10.201.4.2")),
        QStringList({ "1|<10 ms|10.201.1.1", "2|<10 ms|10.201.2.2", "3|<10 ms|10.201.3.2", "4|<10 ms|10.201.4.2" }));
    EXPECT_EQ(trace.TimeoutCount, 0);
    // Rate limits are off on the routers: a second trace sees them all again.
    EXPECT_EQ(TraceTo(QStringLiteral("10.201.4.2")).size(), 4);
}

TEST_P(RoutedTrace, ASilentRouterGivesTimeoutsAtItsTtlUntilCancelled)
{
    // r2 stops answering, so hop 2 times out five times and the trace ends with a Cancelled row.
    ASSERT_TRUE(testsupport::Run(kLab, { "silence", prefix, "r2" }));
    EXPECT_EQ(TraceTo(QStringLiteral("10.201.4.2")),
        QStringList({ "1|<10 ms|10.201.1.1", "*|*|*", "*|*|*", "*|*|*", "*|*|*", "*|*|*", "Cancelled||" }));
}

// Not one host's address: the engine sends nothing and answers at once, so
// the unchanged trace shows its timeouts and ends without waiting.
TEST_P(RoutedTrace, ATargetThatIsNoHostSendsNothing)
{
    // A wildcard, malformed text, the broadcast address, a multicast address and the zero address;
    // for each one the status must be IP_BAD_DESTINATION.
    for (const QString& target : { QStringLiteral("*"), QStringLiteral("10.201.4.255x"), QStringLiteral("255.255.255.255"),
             QStringLiteral("224.0.0.1"), QStringLiteral("0.0.0.0") }) {
        EXPECT_EQ(TraceTo(target), QStringList({ "*|*|*", "*|*|*", "*|*|*", "*|*|*", "*|*|*", "Cancelled||" }))
            << target.toStdString();
        EXPECT_EQ(os::IcmpLastStatus(), os::IP_BAD_DESTINATION) << target.toStdString();
    }
}

// The second argument gives the test names their Raw or Datagram suffix.
INSTANTIATE_TEST_SUITE_P(Sockets, RoutedTrace, ::testing::Values(Kind::Raw, Kind::Datagram),
    [](const ::testing::TestParamInfo<Kind>& info) { return info.param == Kind::Raw ? "Raw" : "Datagram"; });

} // namespace
