#pragma once

#include "os/Icmp.h"
#include "tools/EchoService.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace platform {
class ListView;
}

namespace tools {

// The reply buffer of one trace, as long as the echo call is told it is.
inline constexpr uint32_t kReplyBufferSize = 295;
struct ReplyBuffer {
    alignas(os::ICMP_ECHO_REPLY) unsigned char bytes[kReplyBufferSize];
};

inline constexpr int32_t kEchoDataSize = 32;
inline constexpr uint32_t kEchoTimeoutMs = 2400;
inline constexpr int16_t kTimeoutLimit = 5;

// The time column of a hop row: "<10 ms", "N ms" up to 1200, "*" above.
QString HopTimeText(int32_t RoundTripMs);

// The route tracer: sends echo requests with rising TTL and writes one row
// per answering hop into the trace list, a "*" row per echo without a reply,
// and "Cancelled" at the fifth such echo. It yields to pending window
// messages after every hop row and after every echo that does not end it.
class ModTrace final {
public:
    using Yield = std::function<void()>;

    ModTrace(platform::ListView& lvwTrace, EchoService& service, Yield yield);

    void TraceRoute(const QString& TargetIP);
    // 0 after a reply (its hop row inserted), 1 without one (a "*" row
    // appended and TimeoutCount raised).
    int16_t SendHopEcho(os::HANDLE& IcmpHandle, uint32_t& DestAddress, int32_t& EchoDataSize, QString& ReplyAddress,
        ReplyBuffer& Reply, os::IP_OPTION_INFORMATION& RequestOptions);
    void AddHopRow(uint8_t HopNumber, int32_t RoundTripMs, const QString& HopAddress);
    bool SocketsStartup();
    void SocketsCleanup();
    QString AddressToText(uint32_t NumericAddress);
    QString StringFromPointer(const char* TextPointer);

    // Traces the route to a target. A trace already under way (this call
    // came from one of its yields) is ended first, its handle closed and its
    // sockets cleaned up, and the new one runs when it has unwound, so the
    // rows of two traces never mix in the list.
    void RunTrace(const QString& TargetIP);
    // Ends the trace under way at its next yield and drops one waiting to run.
    void EndTrace();
    bool Running() const { return m_running; }

    // Echoes of the current trace without a reply.
    int16_t TimeoutCount = 0;

private:
    platform::ListView& m_list;
    EchoService& m_service;
    Yield m_yield;
    bool m_running = false;
    bool m_ending = false;
    bool m_queued = false;
    QString m_queuedTarget;
};

} // namespace tools
