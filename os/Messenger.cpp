#include "os/Messenger.h"

#include "os/NetbiosName.h"
#include "os/Process.h"
#include "os/SmbclientMessage.h"

#include <QString>

#include <cstring>

namespace os {

NET_API_STATUS NetMessageBufferSend(
    const char16_t* servername, const char16_t* msgname, const char16_t* fromname, const uint8_t* buf, uint32_t buflen)
{
    if (servername != nullptr || fromname != nullptr)
        return ERROR_NOT_SUPPORTED;
    if (msgname == nullptr || (buf == nullptr && buflen != 0) || buflen % 2 != 0)
        return ERROR_INVALID_PARAMETER;

    const auto name = NetbiosNameBytes(QString::fromUtf16(msgname));
    if (!name)
        return ERROR_INVALID_NAME;

    // The buffer need not be aligned for UTF-16.
    QString text(static_cast<qsizetype>(buflen / 2), Qt::Uninitialized);
    if (buflen != 0)
        std::memcpy(text.data(), buf, buflen);
    const QByteArray input = MessageStandardInput(text);
    // A text that smbclient would not send as it is (cut short, or a zero
    // byte in place of an empty text) is not sent at all.
    if (!SmbclientSendsExactly(input))
        return ERROR_INVALID_PARAMETER;

    const QString smbclient = FindProgram(QStringLiteral("smbclient"));
    if (smbclient.isEmpty())
        return ERROR_NOT_SUPPORTED;
    return InterpretSmbclientMessage(RunBounded(smbclient, SmbclientMessageArguments(*name), input, kSmbclientTimeout));
}

} // namespace os
