/*
 * Turns a recipient and a message into zero-terminated UTF-16 buffers and passes them to a
 * messenger callback with null server and sender names. The length passed counts the message's
 * bytes without the terminator, so "Hi" gives 4.
 */
#include "tools/NetMessage.h"

namespace tools {

std::vector<char16_t> MessengerBuffer(const QString& text)
{
    std::vector<char16_t> buffer(text.utf16(), text.utf16() + text.size());
    buffer.push_back(u'\0');
    return buffer;
}

uint32_t MessageByteLength(const QString& text)
{
    return static_cast<uint32_t>(text.size() * sizeof(char16_t));
}

bool SendNetMessage(const QString& recipient, const QString& message, const MessengerCall& messenger)
{
    const std::vector<char16_t> recipientBuffer = MessengerBuffer(recipient);
    const std::vector<char16_t> messageBuffer = MessengerBuffer(message);
    const os::NET_API_STATUS status = messenger(nullptr, recipientBuffer.data(), nullptr,
        reinterpret_cast<const uint8_t*>(messageBuffer.data()), MessageByteLength(message));
    return status == os::NERR_Success;
}

} // namespace tools
