#pragma once

#include "os/Messenger.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace tools {

// The platform's messenger call: server name, message name, sender name,
// message buffer, message length in bytes.
using MessengerCall
    = std::function<os::NET_API_STATUS(const char16_t*, const char16_t*, const char16_t*, const uint8_t*, uint32_t)>;

// The text's UTF-16 code units followed by one zero code unit.
std::vector<char16_t> MessengerBuffer(const QString& text);

// The message's length in bytes: two for every UTF-16 code unit of the text,
// the terminating zero not counted.
uint32_t MessageByteLength(const QString& text);

// Hands the message to the messenger with no server and no sender name;
// true only when it reports NERR_Success.
bool SendNetMessage(const QString& recipient, const QString& message, const MessengerCall& messenger);

} // namespace tools
