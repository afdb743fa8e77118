/*
 * Answers socket and ICMP echo calls from preset fields: each call appends a short line to log,
 * and IcmpSendEcho also records its request and answers from script by the request's position.
 * Tests set the results and hooks beforehand and inspect log, requests and ttls() afterwards.
 */
#include "ScriptedEcho.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace testsupport {

int ScriptedEcho::WSAStartup(uint16_t version, os::WSADATA* data)
{
    // The version is logged as four hex digits, e.g. 0x0202 gives "startup 0202".
    log << QStringLiteral("startup %1").arg(version, 4, 16, QLatin1Char('0'));
    if (data != nullptr && startupResult == 0)
        data->wVersion = version;
    return startupResult;
}

int ScriptedEcho::WSACleanup()
{
    log << QStringLiteral("cleanup");
    return cleanupResult;
}

os::HANDLE ScriptedEcho::IcmpCreateFile()
{
    log << QStringLiteral("open %1").arg(handleToGive);
    return handleToGive;
}

uint32_t ScriptedEcho::IcmpSendEcho(os::HANDLE IcmpHandle, uint32_t DestinationAddress, const void* RequestData,
    uint16_t RequestSize, const os::IP_OPTION_INFORMATION* RequestOptions, void* ReplyBuffer, uint32_t ReplySize,
    uint32_t Timeout)
{
    log << QStringLiteral("send %1 ttl %2").arg(IcmpHandle).arg(RequestOptions->Ttl);
    requests.push_back({ DestinationAddress, QByteArray(static_cast<const char*>(RequestData), RequestSize), *RequestOptions,
        ReplySize, Timeout });
    const size_t index = requests.size() - 1;
    // The n-th request takes the n-th scripted answer; once the script runs out, every further
    // request is a miss.
    const Echo echo = index < script.size() ? script[index] : Miss();
    os::ICMP_ECHO_REPLY reply {};
    // A miss answers with address 0 and a timed-out status.
    reply.Address = echo.replies > 0 ? os::inet_addr(echo.from) : 0;
    reply.Status = echo.replies > 0 ? os::IP_SUCCESS : os::IP_REQ_TIMED_OUT;
    reply.RoundTripTime = echo.ms;
    std::memcpy(ReplyBuffer, &reply, sizeof(reply));
    // onSend runs after the reply is written and before any blocking, so it sees the state the
    // caller will get.
    if (onSend)
        onSend();
    if (echo.replies == 0 && missBlocksMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(missBlocksMs));
    return echo.replies;
}

bool ScriptedEcho::IcmpCloseHandle(os::HANDLE IcmpHandle)
{
    log << QStringLiteral("close %1").arg(IcmpHandle);
    return true;
}

std::vector<int> ScriptedEcho::ttls() const
{
    std::vector<int> result;
    for (const Request& request : requests)
        result.push_back(request.options.Ttl);
    return result;
}

} // namespace testsupport
