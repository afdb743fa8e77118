#pragma once

#include "tools/EchoService.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>
#include <vector>

// Failures print texts, not their bytes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace testsupport {

// One scripted answer of the echo call.
struct Echo {
    uint32_t replies = 0; // what the call returns
    const char* from = ""; // the answering node
    uint32_t ms = 0;
};

inline Echo Miss()
{
    return { 0, "", 0 };
}
inline Echo Hop(const char* from, uint32_t ms = 1)
{
    return { 1, from, ms };
}

// Sockets and ICMP echo answered from a script; every call is logged as a
// short line ("startup", "open 7", "send 7 ttl 3", "close 7", "cleanup").
class ScriptedEcho final : public tools::EchoService {
public:
    struct Request {
        uint32_t destination = 0;
        QByteArray data;
        os::IP_OPTION_INFORMATION options {};
        uint32_t replySize = 0;
        uint32_t timeout = 0;
    };

    std::vector<Echo> script; // answers in order; a miss once it runs out
    int startupResult = 0;
    int cleanupResult = 0;
    os::HANDLE handleToGive = 7;

    QStringList log;
    std::vector<Request> requests;
    std::function<void()> onSend; // runs inside each echo call
    // How long an echo without a reply blocks the caller, as a real one does
    // for its whole time-out (which tests shorten here, not in the caller).
    uint32_t missBlocksMs = 0;

    int WSAStartup(uint16_t version, os::WSADATA* data) override;
    int WSACleanup() override;
    uint32_t inet_addr(const char* cp) override { return os::inet_addr(cp); }
    const char* inet_ntoa(uint32_t in) override { return os::inet_ntoa(in); }
    os::HANDLE IcmpCreateFile() override;
    uint32_t IcmpSendEcho(os::HANDLE IcmpHandle, uint32_t DestinationAddress, const void* RequestData, uint16_t RequestSize,
        const os::IP_OPTION_INFORMATION* RequestOptions, void* ReplyBuffer, uint32_t ReplySize, uint32_t Timeout) override;
    bool IcmpCloseHandle(os::HANDLE IcmpHandle) override;

    std::vector<int> ttls() const;
};

} // namespace testsupport
