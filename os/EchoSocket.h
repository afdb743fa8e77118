#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace os {

// One ICMP socket that sends echo requests and waits for their answers: a
// datagram ICMP socket where the system allows it to us, else a raw one.
class EchoSocket final {
public:
    // The result of one echo: the status (IP_SUCCESS, IP_TTL_EXPIRED_TRANSIT,
    // IP_REQ_TIMED_OUT, IP_BAD_DESTINATION, ...), and for an answer the node
    // that sent it, the time it took and the echoed data copied.
    struct Outcome {
        bool answered = false;
        uint32_t status = 0;
        uint32_t from = 0;
        uint32_t roundTripMs = 0;
        size_t dataSize = 0;
    };

    // Null when no ICMP socket can be opened.
    static std::unique_ptr<EchoSocket> Open();
    ~EchoSocket();
    EchoSocket(const EchoSocket&) = delete;
    EchoSocket& operator=(const EchoSocket&) = delete;

    bool raw() const { return m_raw; }

    // One echo request to `target` (network byte order) with the TTL, and
    // the wait for its answer up to `timeoutMs`. The echoed data goes into
    // `echoed` as far as it fits.
    Outcome Echo(uint32_t target, std::span<const uint8_t> data, uint8_t ttl, uint32_t timeoutMs, std::span<uint8_t> echoed);

private:
    EchoSocket(int fd, bool raw, uint16_t id, bool idKnown);

    bool Send(uint32_t target, std::span<const uint8_t> packet, int& error);
    void Drain();
    bool SetTtl(uint8_t ttl);

    int m_fd;
    bool m_raw;
    uint16_t m_id;
    bool m_idKnown;
    uint16_t m_sequence;
    int m_ttl = -1;
    // Something may be left on the socket from an echo that ended without
    // its answer: a late reply, a queued error, a pending socket error.
    bool m_dirty = false;
};

} // namespace os
