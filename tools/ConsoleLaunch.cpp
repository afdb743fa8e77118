#include "tools/ConsoleLaunch.h"

#include "os/Dialogs.h"
#include "os/Environment.h"
#include "os/Process.h"
#include "platform/AppTitle.h"

namespace tools {
namespace {

void ShowFailure(const QString& message)
{
    if (!message.isEmpty())
        os::MsgBox(message, os::vbExclamation, platform::kAppTitle);
}

} // namespace

QString FindTerminal()
{
    for (const QString& name :
        { os::Environ(QStringLiteral("TERMINAL")), QStringLiteral("x-terminal-emulator"), QStringLiteral("xterm") }) {
        const QString path = os::FindProgram(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

QStringList AddressArguments(const QString& address)
{
    if (address.isEmpty())
        return {};
    if (address.startsWith(QLatin1Char('-')))
        return { QStringLiteral("--"), address };
    return { address };
}

QString StartInTerminal(const QString& program, const QStringList& arguments)
{
    const QString path = os::FindProgram(program);
    if (path.isEmpty())
        return QStringLiteral("Unable to start %1: the program was not found.").arg(program);
    const QString terminal = FindTerminal();
    if (terminal.isEmpty())
        return QStringLiteral("Unable to start %1: no terminal window program was found (set TERMINAL, or install xterm).")
            .arg(program);
    // "-e program arguments..." is what x-terminal-emulator and xterm take:
    // the program and each argument stay separate, and no shell parses them.
    if (os::StartProgram(terminal, QStringList { QStringLiteral("-e"), path } + arguments, os::SW_SHOWNORMAL) == 0)
        return QStringLiteral("Unable to start %1 in the terminal window program %2.").arg(program, terminal);
    return {};
}

void StartPing(const QString& address)
{
    // The system's ping repeats until it is stopped by itself; its "-t"
    // would set the TTL instead.
    ShowFailure(StartInTerminal(QStringLiteral("ping"), AddressArguments(address)));
}

void StartTelnet(const QString& address)
{
    ShowFailure(StartInTerminal(QStringLiteral("telnet"), AddressArguments(address)));
}

} // namespace tools
