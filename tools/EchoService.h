#pragma once

#include "os/Icmp.h"
#include "os/Winsock.h"

#include <cstdint>

namespace tools {

// The platform services the route tracer drives: Windows Sockets (start,
// clean-up, address conversions) and the ICMP echo service. The program
// uses the system's; tests script them.
class EchoService {
public:
    virtual ~EchoService() = default;

    virtual int WSAStartup(uint16_t wVersionRequested, os::WSADATA* lpWSAData) = 0;
    virtual int WSACleanup() = 0;
    virtual uint32_t inet_addr(const char* cp) = 0;
    virtual const char* inet_ntoa(uint32_t in) = 0;

    virtual os::HANDLE IcmpCreateFile() = 0;
    virtual uint32_t IcmpSendEcho(os::HANDLE IcmpHandle, uint32_t DestinationAddress, const void* RequestData,
        uint16_t RequestSize, const os::IP_OPTION_INFORMATION* RequestOptions, void* ReplyBuffer, uint32_t ReplySize,
        uint32_t Timeout)
        = 0;
    virtual bool IcmpCloseHandle(os::HANDLE IcmpHandle) = 0;
};

// The system's sockets layer and ICMP engine (os/).
class SystemEchoService final : public EchoService {
public:
    int WSAStartup(uint16_t wVersionRequested, os::WSADATA* lpWSAData) override;
    int WSACleanup() override;
    uint32_t inet_addr(const char* cp) override;
    const char* inet_ntoa(uint32_t in) override;
    os::HANDLE IcmpCreateFile() override;
    uint32_t IcmpSendEcho(os::HANDLE IcmpHandle, uint32_t DestinationAddress, const void* RequestData, uint16_t RequestSize,
        const os::IP_OPTION_INFORMATION* RequestOptions, void* ReplyBuffer, uint32_t ReplySize, uint32_t Timeout) override;
    bool IcmpCloseHandle(os::HANDLE IcmpHandle) override;
};

} // namespace tools
