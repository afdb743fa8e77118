// The trace loop against a scripted echo service and a real trace list.
#include "ScriptedEcho.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScriptedDialogs.h"

#include "platform/ListView.h"
#include "tools/ModTrace.h"

#include <gtest/gtest.h>

#include <QStringList>

using testsupport::Echo;
using testsupport::Hop;
using testsupport::Miss;

namespace {

// The trace ends when a reply comes from this address.
constexpr const char* T = "10.9.9.9"; // the target of most cases

class TraceRouteTest : public ::testing::Test {
protected:
    // With this width the columns come out 72, 72 and 131 wide.
    TraceRouteTest() { list.resize(289, 329); }

    // "text|first sub-item|second sub-item" of every row, top to bottom.
    QStringList rows()
    {
        QStringList result;
        for (int i = 1; i <= list.ListItems().Count(); ++i) {
            const platform::ListItem item = list.ListItems().Item(i);
            result << item.Text() + QLatin1Char('|') + item.SubItems(1) + QLatin1Char('|') + item.SubItems(2);
        }
        return result;
    }

    testsupport::ScriptedDialogs dialogs;
    testsupport::ScriptedEcho echo;
    platform::ListView list;
    // The number of times the trace called its yield callback.
    int yields = 0;
    // Set by a test to run code from inside a trace at each yield, e.g. to start or end a trace
    // there.
    std::function<void()> onYield;
    // Built after list, echo and the yield members it uses.
    tools::ModTrace trace { list, echo, [this] {
                               ++yields;
                               if (onYield)
                                   onYield();
                           } };
};

// One trace run. script is consumed in order, one entry per echo request. ttls is the TTL of each
// request sent. timeouts is the expected TimeoutCount, and yields the expected callback count.
struct TraceCase {
    const char* name;
    const char* target;
    std::vector<Echo> script;
    QStringList rows;
    std::vector<int> ttls;
    int timeouts;
    int yields;
};

void PrintTo(const TraceCase& c, std::ostream* os)
{
    *os << c.name;
}

class TraceLoop : public TraceRouteTest, public ::testing::WithParamInterface<TraceCase> { };

TEST_P(TraceLoop, WritesRowsSendsTtlsAndAlwaysCleansUp)
{
    const TraceCase& c = GetParam();
    echo.script = c.script;
    trace.TraceRoute(QString::fromLatin1(c.target));

    EXPECT_EQ(rows(), c.rows);
    EXPECT_EQ(echo.ttls(), c.ttls);
    EXPECT_EQ(trace.TimeoutCount, c.timeouts);
    EXPECT_EQ(yields, c.yields);
    // One start, one handle, and at the end that handle closed and the
    // sockets cleaned up, whichever way the trace ended.
    ASSERT_GE(echo.log.size(), 4);
    EXPECT_EQ(echo.log.first(), "startup 0101");
    EXPECT_EQ(echo.log[1], "open 7");
    EXPECT_EQ(echo.log.mid(echo.log.size() - 2), QStringList({ "close 7", "cleanup" }));
    EXPECT_EQ(echo.log.count("cleanup"), 1);
    EXPECT_TRUE(dialogs.shown.empty());
}

std::vector<Echo> Repeat(int n, Echo echo)
{
    return std::vector<Echo>(static_cast<size_t>(n), echo);
}

// For example n = 2 gives "1|<10 ms|addr" and "2|<10 ms|addr".
QStringList HopRows(int n, const char* address)
{
    QStringList result;
    for (int hop = 1; hop <= n; ++hop)
        result << QStringLiteral("%1|<10 ms|%2").arg(hop).arg(QLatin1String(address));
    return result;
}

// Inclusive at both ends; from greater than to gives an empty vector.
std::vector<int> Range(int from, int to)
{
    std::vector<int> result;
    for (int i = from; i <= to; ++i)
        result.push_back(i);
    return result;
}

// In the second case, TTL 2 misses and is sent again at TTL 2 (ttls 1, 2, 2, 3), and the miss
// appears as a "*|*|*" row after the hop rows. The fifth miss in any case adds the Cancelled row
// and stops the trace. In the leading-zero case, all 255 TTLs are sent, and 510 yields are two per
// hop.
INSTANTIATE_TEST_SUITE_P(Cases, TraceLoop,
    ::testing::Values(TraceCase { "target answers at TTL 1", T, { Hop(T, 3) }, { "1|<10 ms|10.9.9.9" }, { 1 }, 0, 2 },
        TraceCase { "second hop misses once, its timeout row gathers below", T,
            { Hop("10.0.1.1", 5), Miss(), Hop("10.0.2.1", 20), Hop(T, 30) },
            { "1|<10 ms|10.0.1.1", "2|20 ms|10.0.2.1", "3|30 ms|10.9.9.9", "*|*|*" }, { 1, 2, 2, 3 }, 1, 7 },
        TraceCase { "five misses spread over the trace: Cancelled right after the fifth", T,
            { Hop("10.0.1.1"), Miss(), Hop("10.0.2.1"), Miss(), Miss(), Hop("10.0.3.1"), Miss(), Miss(), Hop(T) },
            { "1|<10 ms|10.0.1.1", "2|<10 ms|10.0.2.1", "3|<10 ms|10.0.3.1", "*|*|*", "*|*|*", "*|*|*", "*|*|*", "*|*|*",
                "Cancelled||" },
            { 1, 2, 2, 3, 3, 3, 4, 4 }, 5, 10 },
        TraceCase { "a hop that never answers is tried five times, no later hop", T, { Hop("10.0.1.1") },
            { "1|<10 ms|10.0.1.1", "*|*|*", "*|*|*", "*|*|*", "*|*|*", "*|*|*", "Cancelled||" }, { 1, 2, 2, 2, 2, 2 }, 5, 6 },
        TraceCase { "round-trip times at the edges of the time text", T,
            { Hop("10.0.1.1", 9), Hop("10.0.2.1", 10), Hop("10.0.3.1", 1200), Hop("10.0.4.1", 1201), Hop(T, 0) },
            { "1|<10 ms|10.0.1.1", "2|10 ms|10.0.2.1", "3|1200 ms|10.0.3.1", "4|*|10.0.4.1", "5|<10 ms|10.9.9.9" },
            { 1, 2, 3, 4, 5 }, 0, 10 },
        TraceCase {
            "two replies count as none", T, { Echo { 2, T, 1 }, Hop(T) }, { "1|<10 ms|10.9.9.9", "*|*|*" }, { 1, 1 }, 1, 3 },
        TraceCase { "a target written with a leading zero never matches: on to TTL 255", "10.9.9.09",
            Repeat(300, Hop("10.9.9.1")), HopRows(255, "10.9.9.1"), Range(1, 255), 0, 510 },
        TraceCase { "no node answers at all", T, {}, { "*|*|*", "*|*|*", "*|*|*", "*|*|*", "*|*|*", "Cancelled||" },
            { 1, 1, 1, 1, 1 }, 5, 4 }),
    [](const ::testing::TestParamInfo<TraceCase>& info) { return testsupport::CaseName(info.param.name); });

// Every request goes to the target with 32 'a' bytes, a 295-byte reply buffer, a 2400 ms timeout
// and zeroed IP options.
TEST_F(TraceRouteTest, EachEchoCarries32LettersATtlAnd2400Ms)
{
    echo.script = { Hop("10.0.1.1"), Hop(T) };
    trace.TraceRoute(QString::fromLatin1(T));
    ASSERT_EQ(echo.requests.size(), 2u);
    for (const auto& request : echo.requests) {
        EXPECT_EQ(request.destination, os::inet_addr(T));
        EXPECT_EQ(request.data, QByteArray(32, 'a'));
        EXPECT_EQ(request.replySize, 295u);
        EXPECT_EQ(request.timeout, 2400u);
        EXPECT_EQ(request.options.Tos, 0);
        EXPECT_EQ(request.options.Flags, 0);
        EXPECT_EQ(request.options.OptionsSize, 0);
        EXPECT_EQ(request.options.OptionsData, nullptr);
    }
}

TEST_F(TraceRouteTest, ColumnsAreSizedFromTheListWidthInReportView)
{
    echo.script = { Hop(T) };
    trace.TraceRoute(QString::fromLatin1(T));
    ASSERT_EQ(list.ColumnHeaders().Count(), 3);
    EXPECT_EQ(list.ColumnHeaders().Caption(1), "Hop");
    EXPECT_EQ(list.ColumnHeaders().Caption(2), "Ms");
    EXPECT_EQ(list.ColumnHeaders().Caption(3), "IP Address");
    EXPECT_EQ(list.ColumnHeaders().Width(1), 72); // 289 / 4
    EXPECT_EQ(list.ColumnHeaders().Width(2), 72);
    EXPECT_EQ(list.ColumnHeaders().Width(3), 131); // 289 / 2.2
}

TEST_F(TraceRouteTest, ANewTraceClearsTheLastOnesRowsAndCount)
{
    // The first trace misses at TTL 1, then reaches T at TTL 1 on the retry, with one timeout. The
    // second trace uses the last Hop(T) and must start from an empty list and a zero count.
    echo.script = { Miss(), Hop(T), Hop(T) };
    trace.TraceRoute(QString::fromLatin1(T));
    ASSERT_EQ(trace.TimeoutCount, 1);
    trace.TraceRoute(QString::fromLatin1(T));
    EXPECT_EQ(rows(), QStringList({ "1|<10 ms|10.9.9.9" }));
    EXPECT_EQ(trace.TimeoutCount, 0);
}

TEST_F(TraceRouteTest, TextThatIsNoAddressIsSentToTheAllOnesValue)
{
    trace.TraceRoute(QStringLiteral("*"));
    ASSERT_FALSE(echo.requests.empty());
    // "*" is not an address, so the request goes to INADDR_NONE and the trace still ends with
    // Cancelled.
    EXPECT_EQ(echo.requests.front().destination, INADDR_NONE);
    EXPECT_EQ(rows().last(), "Cancelled||");
}

TEST_F(TraceRouteTest, SocketsThatFailToStartEndTheTraceUnderItsColumns)
{
    // A failed startup shows one dialog, never opens a handle or cleans up, and still leaves the
    // three columns set up with no rows.
    echo.startupResult = os::WSAVERNOTSUPPORTED;
    trace.TraceRoute(QString::fromLatin1(T));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].prompt, "Unable to initialize the Windows Sockets");
    EXPECT_EQ(dialogs.shown[0].style, os::vbOKOnly);
    EXPECT_EQ(dialogs.shown[0].title, "lorvane");
    EXPECT_EQ(echo.log, QStringList({ "startup 0101" }));
    EXPECT_EQ(list.ColumnHeaders().Count(), 3);
    EXPECT_EQ(list.ListItems().Count(), 0);
}

TEST_F(TraceRouteTest, AHandleThatFailsToOpenCleansUpTheSockets)
{
    // Both an invalid handle and a zero handle count as a failed open, and either one is followed
    // by a cleanup. The log and dialogs are cleared so that each round is checked on its own.
    for (os::HANDLE failed : { os::INVALID_HANDLE_VALUE, os::HANDLE(0) }) {
        echo.log.clear();
        dialogs.shown.clear();
        echo.handleToGive = failed;
        trace.TraceRoute(QString::fromLatin1(T));
        ASSERT_EQ(dialogs.shown.size(), 1u) << failed;
        EXPECT_EQ(dialogs.shown[0].prompt, "Unable to Open an Icmp File Handle");
        EXPECT_EQ(dialogs.shown[0].style, os::vbOKOnly);
        EXPECT_EQ(dialogs.shown[0].title, "lorvane");
        EXPECT_EQ(echo.log, QStringList({ "startup 0101", QStringLiteral("open %1").arg(failed), "cleanup" }));
        EXPECT_EQ(list.ListItems().Count(), 0);
    }
}

TEST_F(TraceRouteTest, AFailedCleanupIsReportedWithTheExclamationIcon)
{
    echo.script = { Hop(T) };
    // A cleanup failure is reported with the exclamation style after the rows are written, and the
    // rows stay.
    echo.cleanupResult = os::SOCKET_ERROR;
    trace.TraceRoute(QString::fromLatin1(T));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].prompt, "Windows Sockets error occurred during Cleanup.");
    EXPECT_EQ(dialogs.shown[0].style, os::vbExclamation);
    EXPECT_EQ(dialogs.shown[0].title, "lorvane");
    EXPECT_EQ(rows(), QStringList({ "1|<10 ms|10.9.9.9" }));
}

TEST_F(TraceRouteTest, StringFromPointerCopiesThePlatformsText)
{
    // Also checks the empty string and converting an address back to dotted text.
    EXPECT_EQ(trace.StringFromPointer("192.168.10.200"), "192.168.10.200");
    EXPECT_EQ(trace.StringFromPointer(""), "");
    EXPECT_EQ(trace.AddressToText(os::inet_addr("10.0.0.1")), "10.0.0.1");
}

TEST(HopTimeText, EdgesOfTheTimeColumn)
{
    // The edges: up to 9 ms, negatives included, show "<10 ms"; 10 through 1200 show their value;
    // anything above 1200 shows "*".
    const std::vector<std::pair<int32_t, QString>> cases = { { -1, "<10 ms" }, { 0, "<10 ms" }, { 9, "<10 ms" }, { 10, "10 ms" },
        { 57, "57 ms" }, { 1200, "1200 ms" }, { 1201, "*" }, { INT32_MAX, "*" } };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(tools::HopTimeText(ms), text) << ms;
}

// Trace Route chosen again from a yield of a trace under way.
TEST_F(TraceRouteTest, ANewTraceEndsTheOneUnderWayFirstAndRowsNeverMix)
{
    echo.script = { Hop("10.0.1.1"), Hop("10.0.2.1"), Hop("10.0.3.1"), Hop("10.7.7.7") };
    bool askedAgain = false;
    onYield = [&] {
        // The flag keeps yields from the nested trace, where requests keep growing, from starting
        // yet another trace.
        if (!askedAgain && echo.requests.size() == 2) {
            askedAgain = true;
            // The second trace gets handle 8, so its log entries can be told apart from the first
            // trace's handle 7.
            echo.handleToGive = 8;
            trace.RunTrace(QStringLiteral("10.7.7.7"));
        }
    };
    trace.RunTrace(QString::fromLatin1(T));

    // The first trace stops at its next yield, closes its handle and cleans
    // up before the second one starts; the list holds only the second's rows.
    EXPECT_EQ(echo.log,
        QStringList({ "startup 0101", "open 7", "send 7 ttl 1", "send 7 ttl 2", "close 7", "cleanup", "startup 0101", "open 8",
            "send 8 ttl 1", "send 8 ttl 2", "close 8", "cleanup" }));
    EXPECT_EQ(rows(), QStringList({ "1|<10 ms|10.0.3.1", "2|<10 ms|10.7.7.7" }));
    // Neither trace is still marked as running once both have returned.
    EXPECT_FALSE(trace.Running());
}

// The window closed during a trace.
TEST_F(TraceRouteTest, EndTraceStopsAtTheNextYieldAndCleansUp)
{
    // Ten hops that are never the target, so only EndTrace can stop this trace.
    echo.script = Repeat(10, Hop("10.0.1.1"));
    onYield = [&] {
        if (echo.requests.size() == 3)
            trace.EndTrace();
    };
    trace.RunTrace(QString::fromLatin1(T));
    // EndTrace is called at the yield after the third request, so no fourth TTL is sent.
    EXPECT_EQ(echo.ttls(), std::vector<int>({ 1, 2, 3 }));
    EXPECT_EQ(echo.log.mid(echo.log.size() - 2), QStringList({ "close 7", "cleanup" }));
    EXPECT_FALSE(trace.Running());
}

} // namespace
