/*
 * Maps numbered handles to shared EchoSocket instances in a table guarded by a mutex, so a send
 * keeps its socket alive even if another thread closes the handle meanwhile. IcmpSendEcho checks
 * its arguments and the destination, then lets the socket write the echoed data into the buffer.
 * It then writes an ICMP_ECHO_REPLY record at the buffer's head. The status of each call, answered
 * or not, is kept per thread for IcmpLastStatus.
 */
#include "os/Icmp.h"

#include "os/EchoSocket.h"
#include "os/IcmpPacket.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace os {
namespace {

// Windows sends with TTL 128 when the caller gives no options.
constexpr uint8_t kDefaultTtl = 128;
// An error answer quotes 8 bytes beyond what fits in the record.
constexpr uint32_t kErrorQuoteSize = 8;

struct Handles {
    std::mutex mutex;
    std::map<HANDLE, std::shared_ptr<EchoSocket>> open;
    // Handles start at 0x100 and only grow, so a closed handle's value is not handed out again by
    // this counter.
    HANDLE next = 0x100;
};

Handles& handles()
{
    static Handles instance;
    return instance;
}

std::shared_ptr<EchoSocket> Find(HANDLE handle)
{
    Handles& h = handles();
    std::lock_guard lock(h.mutex);
    const auto it = h.open.find(handle);
    // The returned shared_ptr copy keeps the socket alive for the caller after the lock is
    // released.
    return it == h.open.end() ? nullptr : it->second;
}

thread_local uint32_t t_lastStatus = IP_SUCCESS;

// Records the status and, when the buffer holds a whole record, writes a zeroed record carrying
// only that status. It always reports 0 answers.
uint32_t NoAnswer(uint32_t status, void* replyBuffer, uint32_t replySize)
{
    t_lastStatus = status;
    if (replyBuffer != nullptr && replySize >= sizeof(ICMP_ECHO_REPLY)) {
        ICMP_ECHO_REPLY reply {};
        reply.Status = status;
        std::memcpy(replyBuffer, &reply, sizeof(reply));
    }
    return 0;
}

} // namespace

HANDLE IcmpCreateFile()
{
    std::shared_ptr<EchoSocket> socket = EchoSocket::Open();
    if (!socket)
        return INVALID_HANDLE_VALUE;
    Handles& h = handles();
    std::lock_guard lock(h.mutex);
    const HANDLE handle = h.next++;
    h.open.emplace(handle, std::move(socket));
    return handle;
}

uint32_t IcmpSendEcho(HANDLE IcmpHandle, uint32_t DestinationAddress, const void* RequestData, uint16_t RequestSize,
    const IP_OPTION_INFORMATION* RequestOptions, void* ReplyBuffer, uint32_t ReplySize, uint32_t Timeout)
{
    const std::shared_ptr<EchoSocket> socket = Find(IcmpHandle);
    if (!socket || (RequestData == nullptr && RequestSize > 0) || ReplyBuffer == nullptr)
        return NoAnswer(IP_BAD_REQ, ReplyBuffer, ReplySize);
    // There must be room for the record, the echoed request data and an error's quote. With
    // RequestSize 32 on a 64-bit build, where the record takes 40 bytes, that is 40 + 32 + 8 = 80
    // bytes.
    if (ReplySize < sizeof(ICMP_ECHO_REPLY) + RequestSize + kErrorQuoteSize)
        return NoAnswer(IP_BUF_TOO_SMALL, ReplyBuffer, ReplySize);
    // Nothing goes to an address that is not one host's: no broadcast, no
    // multicast, not the all-ones value of a text that was no address.
    if (!icmp::IsUnicastDestination(DestinationAddress))
        return NoAnswer(IP_BAD_DESTINATION, ReplyBuffer, ReplySize);
    const uint8_t ttl = RequestOptions != nullptr && RequestOptions->Ttl != 0 ? RequestOptions->Ttl : kDefaultTtl;

    auto* base = static_cast<uint8_t*>(ReplyBuffer);
    // The echoed data lands in the buffer right after the record, which is why reply.Data can
    // point into the caller's own buffer.
    const std::span<uint8_t> echoed(base + sizeof(ICMP_ECHO_REPLY), ReplySize - sizeof(ICMP_ECHO_REPLY));
    const EchoSocket::Outcome outcome = socket->Echo(DestinationAddress,
        std::span<const uint8_t>(static_cast<const uint8_t*>(RequestData), RequestSize), ttl, Timeout, echoed);
    if (!outcome.answered)
        return NoAnswer(outcome.status, ReplyBuffer, ReplySize);

    ICMP_ECHO_REPLY reply {};
    reply.Address = outcome.from;
    reply.Status = outcome.status;
    reply.RoundTripTime = outcome.roundTripMs;
    reply.DataSize = static_cast<uint16_t>(outcome.dataSize);
    reply.Data = echoed.data();
    std::memcpy(ReplyBuffer, &reply, sizeof(reply));
    t_lastStatus = outcome.status;
    return 1;
}

bool IcmpCloseHandle(HANDLE IcmpHandle)
{
    Handles& h = handles();
    std::lock_guard lock(h.mutex);
    return h.open.erase(IcmpHandle) == 1;
}

uint32_t IcmpLastStatus()
{
    return t_lastStatus;
}

bool IcmpHandleUsesRawSocket(HANDLE IcmpHandle)
{
    const std::shared_ptr<EchoSocket> socket = Find(IcmpHandle);
    return socket && socket->raw();
}

} // namespace os
