#pragma once

#include <QString>
#include <QStringList>

namespace tools {

// Console programs have no window of their own here: each is started in a
// terminal window of its own, the user's preferred one ($TERMINAL), else the
// system's (x-terminal-emulator), else xterm. Nothing waits for it.

// The terminal program to use, as a path; empty when there is none.
QString FindTerminal();

// An address as the one argument of a program: never taken for an option
// (text that starts with "-" follows "--"); no argument for an empty text.
QStringList AddressArguments(const QString& address);

// Starts `program` with `arguments` in a terminal window. Empty on success,
// else the message that says what is missing.
QString StartInTerminal(const QString& program, const QStringList& arguments);

// The system's ping on the address, repeating until it is stopped, and
// telnet to the address; a failure to start is shown in a message box.
void StartPing(const QString& address);
void StartTelnet(const QString& address);

} // namespace tools
