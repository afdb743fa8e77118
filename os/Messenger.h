#pragma once

#include <cstdint>

// Network pop-up messages, as the program's caller expects of the Windows
// messenger call. There is no messenger service here: the message goes as a
// WinPopup message through Samba's client, smbclient, which finds the
// recipient's messenger name as the machine's Samba configuration says
// (/etc/samba/smb.conf: "name resolve order", "wins server"; lmhosts).
namespace os {

using NET_API_STATUS = uint32_t;

inline constexpr NET_API_STATUS NERR_Success = 0;
// A server or sender name given (neither can be chosen here), or no
// smbclient to send with.
inline constexpr NET_API_STATUS ERROR_NOT_SUPPORTED = 50;
// No recipient or buffer, an odd byte length, an empty text, a text holding
// U+0000, or a text longer than one message carries: such a text is not sent
// at all rather than sent other than it is.
inline constexpr NET_API_STATUS ERROR_INVALID_PARAMETER = 87;
// The recipient cannot be a NetBIOS name.
inline constexpr NET_API_STATUS ERROR_INVALID_NAME = 123;
// smbclient did not finish in time and was killed.
inline constexpr NET_API_STATUS ERROR_TIMEOUT = 1460;
// The recipient's host was reached but refused the message, or the
// connection failed for another reason.
inline constexpr NET_API_STATUS NERR_NetworkError = 2136;
// The recipient's messenger name was not found.
inline constexpr NET_API_STATUS NERR_NameNotFound = 2273;

// Sends the message text in buf (UTF-16, buflen bytes, no terminating zero
// counted) to the messenger name msgname (UTF-16, zero-terminated). The
// server and sender names must be null: the local machine sends, under the
// name its Samba client gives. Blocks until delivery is known, at most
// about fifteen seconds.
NET_API_STATUS NetMessageBufferSend(
    const char16_t* servername, const char16_t* msgname, const char16_t* fromname, const uint8_t* buf, uint32_t buflen);

} // namespace os
