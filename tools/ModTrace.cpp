/*
 * Traces the route to an address by sending ICMP echoes through an EchoService with TTL 1, 2, 3
 * and so on, and writing hop number, time and address rows into a list view. RunTrace is the entry
 * point: it runs TraceRoute directly, or, when called from inside a running trace's yield, keeps
 * the new target and sets m_ending so the running loop breaks at its next check, then starts the
 * kept target once the first trace has closed its handle and cleaned up sockets. TraceRoute loops
 * over SendHopEcho, which returns 0 for a reply and 1 for a miss. Both AddHopRow and the loop call
 * the yield callback.
 */
#include "tools/ModTrace.h"

#include "os/Dialogs.h"
#include "platform/AppTitle.h"
#include "platform/ListView.h"

#include <cstring>
#include <vector>

namespace tools {

// Examples: 4 gives "<10 ms", 10 gives "10 ms", 1200 gives "1200 ms", 1201 gives "*".
QString HopTimeText(int32_t RoundTripMs)
{
    if (RoundTripMs < 10)
        return QStringLiteral("<10 ms");
    if (RoundTripMs <= 1200)
        return QString::number(RoundTripMs) + QStringLiteral(" ms");
    return QStringLiteral("*");
}

ModTrace::ModTrace(platform::ListView& lvwTrace, EchoService& service, Yield yield)
    : m_list(lvwTrace)
    , m_service(service)
    , m_yield(std::move(yield))
{
}

void ModTrace::TraceRoute(const QString& TargetIP)
{
    // Marks the trace as under way for as long as this call runs, also when
    // another trace's end request reaches it through a yield.
    struct Running {
        ModTrace& trace;
        bool wasRunning;
        explicit Running(ModTrace& t)
            : trace(t)
            , wasRunning(t.m_running)
        {
            // Clearing m_ending here means an end request aimed at the previous trace cannot stop
            // this one.
            trace.m_running = true;
            trace.m_ending = false;
        }
        ~Running()
        {
            // Restoring the earlier flag, not clearing it, keeps an outer trace marked as running
            // when a nested direct call returns.
            trace.m_running = wasRunning;
            trace.m_ending = false;
        }
    } running(*this);

    TimeoutCount = 0;
    m_list.ListItems().Clear();
    m_list.ColumnHeaders().Clear();
    // The three columns take a quarter, a quarter and 1/2.2 of the width; 440 pixels gives 110,
    // 110 and 200.
    const double width = m_list.width();
    m_list.ColumnHeaders().Add(QStringLiteral("Hop"), width / 4);
    m_list.ColumnHeaders().Add(QStringLiteral("Ms"), width / 4);
    m_list.ColumnHeaders().Add(QStringLiteral("IP Address"), width / 2.2);
    m_list.SetReportView();

    int32_t EchoDataSize = kEchoDataSize;
    os::IP_OPTION_INFORMATION RequestOptions {};
    ReplyBuffer Reply {};
    QString ReplyAddress;

    // A failed startup returns before any handle exists, so no cleanup is called.
    if (!SocketsStartup()) {
        os::MsgBox(QStringLiteral("Unable to initialize the Windows Sockets"), os::vbOKOnly, platform::kAppTitle);
        return;
    }
    const QByteArray target = TargetIP.toLocal8Bit();
    uint32_t DestAddress = m_service.inet_addr(target.constData());
    os::HANDLE IcmpHandle = m_service.IcmpCreateFile();
    // Both INVALID_HANDLE_VALUE and 0 count as failure; sockets are cleaned up because startup had
    // succeeded.
    if (IcmpHandle == os::INVALID_HANDLE_VALUE || IcmpHandle == 0) {
        os::MsgBox(QStringLiteral("Unable to Open an Icmp File Handle"), os::vbOKOnly, platform::kAppTitle);
        SocketsCleanup();
        return;
    }

    // ttl is 16 bits wide so that 255 + 1 leaves the loop instead of wrapping to 0 as the 8-bit
    // Ttl field would.
    int16_t ttl = 1;
    while (ttl <= 255) {
        RequestOptions.Ttl = static_cast<uint8_t>(ttl);
        const int16_t r = SendHopEcho(IcmpHandle, DestAddress, EchoDataSize, ReplyAddress, Reply, RequestOptions);
        // A hop row yields: the window may have closed, or another trace
        // been asked for, meanwhile.
        if (m_ending)
            break;
        // A reply (r = 0) moves on to the next TTL, and a miss (r = 1) retries the same one; TTL 3
        // missed gives 3 again. TimeoutCount counts misses over the whole trace, not per hop.
        const int16_t next = static_cast<int16_t>(ttl - r + 1);
        if (TimeoutCount >= kTimeoutLimit) {
            m_list.ListItems().Add(QStringLiteral("Cancelled"));
            break;
        }
        m_yield();
        if (m_ending)
            break;
        // The trace ends when the replying address's text equals the target text exactly.
        if (ReplyAddress == TargetIP)
            break;
        ttl = next;
    }
    // Reached on every break, including an end requested during a yield, so the handle and sockets
    // are always released.
    m_service.IcmpCloseHandle(IcmpHandle);
    SocketsCleanup();
}

int16_t ModTrace::SendHopEcho(os::HANDLE& IcmpHandle, uint32_t& DestAddress, int32_t& EchoDataSize, QString& ReplyAddress,
    ReplyBuffer& Reply, os::IP_OPTION_INFORMATION& RequestOptions)
{
    const std::vector<char> data(static_cast<size_t>(EchoDataSize), 'a');
    const uint32_t n = m_service.IcmpSendEcho(IcmpHandle, DestAddress, data.data(), static_cast<uint16_t>(EchoDataSize),
        &RequestOptions, Reply.bytes, kReplyBufferSize, kEchoTimeoutMs);
    // Only a count of exactly 1 is read as a reply; 0 or any other count falls through to a "*"
    // row.
    if (n == 1) {
        os::ICMP_ECHO_REPLY echo;
        // The reply is copied out of the byte buffer into an ICMP_ECHO_REPLY rather than read in
        // place.
        std::memcpy(&echo, Reply.bytes, sizeof(echo));
        ReplyAddress = AddressToText(echo.Address);
        AddHopRow(RequestOptions.Ttl, static_cast<int32_t>(echo.RoundTripTime), ReplyAddress);
        return 0;
    }
    // A miss row does not yield here; TraceRoute yields after it unless the timeout limit ends the
    // trace.
    platform::ListItem row = m_list.ListItems().Add(QStringLiteral("*"));
    row.SetSubItems(1, QStringLiteral("*"));
    row.SetSubItems(2, QStringLiteral("*"));
    ++TimeoutCount;
    return 1;
}

void ModTrace::AddHopRow(uint8_t HopNumber, int32_t RoundTripMs, const QString& HopAddress)
{
    const QString time = HopTimeText(RoundTripMs);
    platform::ListItem row = m_list.ListItems().Add(HopNumber, QString::number(HopNumber));
    row.SetSubItems(1, time);
    row.SetSubItems(2, HopAddress);
    // A reply therefore yields twice: once here and once more in TraceRoute.
    m_yield();
}

bool ModTrace::SocketsStartup()
{
    os::WSADATA data;
    std::memset(&data, 0, sizeof(data));
    return m_service.WSAStartup(0x0101, &data) == 0;
}

void ModTrace::SocketsCleanup()
{
    // A failed cleanup is only reported; the trace ends regardless.
    if (m_service.WSACleanup() != 0)
        os::MsgBox(QStringLiteral("Windows Sockets error occurred during Cleanup."), os::vbExclamation, platform::kAppTitle);
}

QString ModTrace::AddressToText(uint32_t NumericAddress)
{
    return StringFromPointer(m_service.inet_ntoa(NumericAddress));
}

QString ModTrace::StringFromPointer(const char* TextPointer)
{
    const int n = os::lstrlenA(TextPointer);
    // The copy is made into a buffer of length plus one, and exactly n bytes are decoded, so an
    // empty text gives an empty QString.
    std::vector<char> buffer(static_cast<size_t>(n) + 1, '\0');
    if (n > 0)
        os::lstrcpyA(buffer.data(), TextPointer);
    return QString::fromLocal8Bit(buffer.data(), n);
}

void ModTrace::RunTrace(const QString& TargetIP)
{
    if (m_running) {
        // Only the latest request is kept; a second call during the same trace overwrites the
        // first queued target.
        m_queued = true;
        m_queuedTarget = TargetIP;
        m_ending = true;
        return;
    }
    QString target = TargetIP;
    // Each queued target runs only after the previous TraceRoute has returned completely.
    for (;;) {
        TraceRoute(target);
        if (!m_queued)
            return;
        m_queued = false;
        target = m_queuedTarget;
    }
}

void ModTrace::EndTrace()
{
    // m_ending is set only while a trace runs, so an idle EndTrace leaves no end request behind.
    m_queued = false;
    if (m_running)
        m_ending = true;
}

} // namespace tools
