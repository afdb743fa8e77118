#include "os/EchoSocket.h"

#include "os/Icmp.h"
#include "os/IcmpPacket.h"
#include "os/NetRawCapability.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

namespace os {
namespace {

using Clock = std::chrono::steady_clock;

// Big enough for any ICMP error with its quote; our echoes are small.
constexpr size_t kReceiveSize = 2048;

int OpenDatagram()
{
    return ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
}

int OpenRaw()
{
    return WithNetRawCapability([] { return ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP); });
}

uint32_t StatusOfSendError(int error)
{
    switch (error) {
    // Broadcast addresses (also a subnet's) are refused without
    // SO_BROADCAST, which we never set.
    case EACCES:
    case EINVAL:
        return IP_BAD_DESTINATION;
    case ENETUNREACH:
        return IP_DEST_NET_UNREACHABLE;
    case EHOSTUNREACH:
    case EHOSTDOWN:
        return IP_DEST_HOST_UNREACHABLE;
    case EMSGSIZE:
        return IP_PACKET_TOO_BIG;
    default:
        return IP_GENERAL_FAILURE;
    }
}

// Linux sends from both ICMP socket kinds with Don't Fragment set, for path
// MTU discovery; an echo request goes with every IP flag clear, as one that
// a router on the way may fragment.
bool AllowFragments(int fd)
{
    const int dont = IP_PMTUDISC_DONT;
    return ::setsockopt(fd, IPPROTO_IP, IP_MTU_DISCOVER, &dont, sizeof(dont)) == 0;
}

} // namespace

std::unique_ptr<EchoSocket> EchoSocket::Open()
{
    int fd = OpenDatagram();
    if (fd >= 0) {
        // Without IP_RECVERR a datagram socket drops Time Exceeded and
        // Destination Unreachable silently: the error queue is where they come.
        const int on = 1;
        sockaddr_in local {};
        local.sin_family = AF_INET;
        socklen_t length = sizeof(local);
        if (::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof(on)) != 0 || !AllowFragments(fd)
            || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
            ::close(fd);
            return nullptr;
        }
        // The kernel owns the echo id of a datagram socket: the bound "port".
        return std::unique_ptr<EchoSocket>(new EchoSocket(fd, false, ntohs(local.sin_port), true));
    }
    switch (errno) {
    // Our group lies outside net.ipv4.ping_group_range (Debian leaves it at
    // "1 0", which admits nobody, root included).
    case EACCES:
    // A kernel built without ICMP datagram sockets.
    case EPROTONOSUPPORT:
    // No IPv4 datagram ICMP in this kernel or sandbox.
    case EAFNOSUPPORT:
        break;
    default:
        // Out of descriptors or memory: a raw socket would fail the same way.
        return nullptr;
    }
    fd = OpenRaw();
    if (fd < 0)
        return nullptr;
    // A raw ICMP socket gets every ICMP message of the host: let through only
    // the kinds that can answer an echo.
    icmp_filter filter {};
    filter.data = ~((1U << icmp::kEchoReply) | (1U << icmp::kDestinationUnreachable) | (1U << icmp::kTimeExceeded));
    if (::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof(filter)) != 0 || !AllowFragments(fd)) {
        ::close(fd);
        return nullptr;
    }
    std::random_device random;
    return std::unique_ptr<EchoSocket>(new EchoSocket(fd, true, static_cast<uint16_t>(random()), true));
}

EchoSocket::EchoSocket(int fd, bool raw, uint16_t id, bool idKnown)
    : m_fd(fd)
    , m_raw(raw)
    , m_id(id)
    , m_idKnown(idKnown)
    , m_sequence(static_cast<uint16_t>(std::random_device()()))
{
}

EchoSocket::~EchoSocket()
{
    ::close(m_fd);
}

bool EchoSocket::SetTtl(uint8_t ttl)
{
    if (m_ttl == ttl)
        return true;
    const int value = ttl;
    if (::setsockopt(m_fd, IPPROTO_IP, IP_TTL, &value, sizeof(value)) != 0)
        return false;
    m_ttl = ttl;
    return true;
}

void EchoSocket::Drain()
{
    uint8_t buffer[kReceiveSize];
    while (::recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT) >= 0) { }
    if (!m_raw) {
        char control[512];
        for (;;) {
            iovec io { buffer, sizeof(buffer) };
            msghdr message {};
            message.msg_iov = &io;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof(control);
            if (::recvmsg(m_fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
                break;
        }
    }
    // Each ICMP error also leaves a pending socket error that the next send
    // would return once, without sending.
    int error = 0;
    socklen_t length = sizeof(error);
    ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length);
    m_dirty = false;
}

bool EchoSocket::Send(uint32_t target, std::span<const uint8_t> packet, int& error)
{
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = target;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::sendto(m_fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)) >= 0)
            return true;
        error = errno;
        if (error == EINTR)
            continue;
        // Possibly the pending error of an answer that came after its echo
        // had given up: clear it and try once more.
        Drain();
    }
    return false;
}

EchoSocket::Outcome EchoSocket::Echo(
    uint32_t target, std::span<const uint8_t> data, uint8_t ttl, uint32_t timeoutMs, std::span<uint8_t> echoed)
{
    Outcome outcome;
    if (m_dirty) {
        Drain();
    } else if (m_raw) {
        // Between two echoes a raw socket collects the host's other ICMP;
        // left there, it can fill the buffer and crowd out our answer.
        uint8_t buffer[kReceiveSize];
        while (::recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT) >= 0) { }
    }
    if (!SetTtl(ttl)) {
        outcome.status = IP_BAD_REQ;
        return outcome;
    }
    ++m_sequence;
    const icmp::Probe probe { target, m_id, m_sequence, m_idKnown };
    const std::vector<uint8_t> packet = icmp::EchoRequest(m_id, m_sequence, data);

    const auto sent = Clock::now();
    const auto deadline = sent + std::chrono::milliseconds(timeoutMs);
    int error = 0;
    if (!Send(target, packet, error)) {
        outcome.status = StatusOfSendError(error);
        return outcome;
    }

    auto answered = [&](const icmp::Answer& answer) {
        outcome.answered = true;
        outcome.status = icmp::StatusOf(answer);
        outcome.from = answer.from;
        outcome.roundTripMs
            = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count());
        outcome.dataSize = std::min(answer.data.size(), echoed.size());
        if (outcome.dataSize > 0)
            std::memcpy(echoed.data(), answer.data.data(), outcome.dataSize);
        return outcome;
    };

    uint8_t buffer[kReceiveSize];
    char control[512];
    for (;;) {
        // poll's own time-out overshoots; the deadline is what counts.
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            break;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec wait { static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000) };
        pollfd pfd { m_fd, POLLIN, 0 };
        const int ready = ::ppoll(&pfd, 1, &wait, nullptr);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        if (pfd.revents & POLLNVAL)
            break;
        if (pfd.revents & POLLERR) {
            if (m_raw) {
                // A raw socket notes some unreachables as a socket error as
                // well; its answer comes as a packet all the same.
                int pending = 0;
                socklen_t length = sizeof(pending);
                ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &pending, &length);
            } else {
                // Errors first: the router's Time Exceeded is there.
                for (;;) {
                    iovec io { buffer, sizeof(buffer) };
                    sockaddr_in destination {};
                    msghdr message {};
                    message.msg_name = &destination;
                    message.msg_namelen = sizeof(destination);
                    message.msg_iov = &io;
                    message.msg_iovlen = 1;
                    message.msg_control = control;
                    message.msg_controllen = sizeof(control);
                    const ssize_t n = ::recvmsg(m_fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
                    if (n < 0)
                        break;
                    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
                        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR)
                            continue;
                        sock_extended_err ee;
                        std::memcpy(&ee, CMSG_DATA(c), sizeof(ee));
                        sockaddr_in offender {};
                        std::memcpy(&offender, CMSG_DATA(c) + sizeof(ee), sizeof(offender));
                        const icmp::QueuedError queued { ee.ee_origin, ee.ee_type, ee.ee_code, offender.sin_addr.s_addr,
                            destination.sin_addr.s_addr, std::span<const uint8_t>(buffer, static_cast<size_t>(n)) };
                        if (const auto answer = icmp::DecodeQueuedError(queued, probe))
                            return answered(*answer);
                    }
                }
            }
        }
        if (pfd.revents & POLLIN) {
            for (;;) {
                sockaddr_in source {};
                socklen_t length = sizeof(source);
                const ssize_t n
                    = ::recvfrom(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&source), &length);
                if (n < 0)
                    break;
                const std::span<const uint8_t> bytes(buffer, static_cast<size_t>(n));
                const auto answer = m_raw ? icmp::DecodeRawPacket(bytes, probe)
                                          : icmp::DecodeDatagramMessage(bytes, source.sin_addr.s_addr, probe);
                if (answer)
                    return answered(*answer);
            }
        }
    }
    m_dirty = true;
    outcome.status = IP_REQ_TIMED_OUT;
    return outcome;
}

} // namespace os
