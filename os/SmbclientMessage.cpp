#include "os/SmbclientMessage.h"

#include "os/Cp850.h"

#include <QList>

namespace os {

QByteArray MessageStandardInput(const QString& text)
{
    // smbclient turns every LF into CR LF, so a CR LF handed to it would
    // arrive as CR CR LF.
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return Cp850Transliterated(lines);
}

qsizetype MessageWireLength(const QByteArray& standardInput)
{
    return standardInput.size() + standardInput.count('\n');
}

bool SmbclientSendsExactly(const QByteArray& standardInput)
{
    if (standardInput.isEmpty() || standardInput.contains('\0'))
        return false;
    return MessageWireLength(standardInput.chopped(1)) < kMessageReadLimit;
}

std::vector<QByteArray> SmbclientMessageArguments(const QByteArray& netbiosName)
{
    return {
        // No password: a message needs none, and a prompt would take the text.
        QByteArrayLiteral("-N"),
        QByteArrayLiteral("--option=unix charset=CP850"),
        // The code page on the wire, whatever the machine's configuration
        // says, since the text is in it already.
        QByteArrayLiteral("--option=dos charset=CP850"),
        QByteArrayLiteral("--message=") + netbiosName,
    };
}

NET_API_STATUS InterpretSmbclientMessage(const BoundedRunResult& run)
{
    if (!run.started)
        return ERROR_NOT_SUPPORTED;
    if (run.timedOut)
        return ERROR_TIMEOUT;
    if (!run.exited)
        return NERR_NetworkError;
    if (run.exitCode != 0) {
        // "Connection to NAME failed. Error NT_STATUS_NOT_FOUND" when no
        // look-up found the name.
        return run.standardError.contains("NT_STATUS_NOT_FOUND") ? NERR_NameNotFound : NERR_NetworkError;
    }
    for (const QByteArray& line : run.standardError.split('\n'))
        if (line.trimmed().startsWith("cli_message returned"))
            return NERR_NetworkError;
    return NERR_Success;
}

} // namespace os
