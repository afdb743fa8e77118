#pragma once

#include "os/BoundedRun.h"
#include "os/Messenger.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <vector>

// The parts of sending a WinPopup message through smbclient that need no
// process: the text it is given, its arguments and what its end means.
namespace os {

// smbclient reads the text one byte at a time for as long as what it holds,
// each LF counted as the CR LF it becomes, is shorter than this, and silently
// drops the rest: a text goes whole when everything before its last byte
// takes fewer bytes on the wire. So 1,598 bytes go, and 1,599 when the last
// is a line end read at 1,597.
inline constexpr qsizetype kMessageReadLimit = 1598;

// An unreachable host takes smbclient 3 to 5 seconds to give up; a slow name
// look-up through WINS and broadcast a few more.
inline constexpr std::chrono::milliseconds kSmbclientTimeout { 15000 };

// The text as smbclient is to read it: in code page 850 (transliterated
// where the code page lacks a character), line ends as single LF, which
// smbclient itself sends as CR LF.
QByteArray MessageStandardInput(const QString& text);

// The bytes the message takes on the wire, for the text MessageStandardInput
// made: each LF goes as CR LF.
qsizetype MessageWireLength(const QByteArray& standardInput);

// Whether smbclient sends exactly this text (made by MessageStandardInput):
// not when it is empty, which goes as a single zero byte; not when it holds a
// zero byte, where smbclient ends the text; not when it is longer than
// smbclient reads.
bool SmbclientSendsExactly(const QByteArray& standardInput);

// The arguments that send standard input as a message to the NetBIOS name
// (its code page 850 bytes). The text is already in code page 850, so
// smbclient is told to take it as such and not convert it again; the name
// comes last, as "--message=NAME", so a name that begins with "-" stays a
// name.
std::vector<QByteArray> SmbclientMessageArguments(const QByteArray& netbiosName);

// What the end of the run means. smbclient reports a refused message (for
// example NT_STATUS_REQUEST_NOT_ACCEPTED from a server without a message
// command, or one that speaks no SMB1) only in a "cli_message returned"
// line on standard error, with exit status 0.
NET_API_STATUS InterpretSmbclientMessage(const BoundedRunResult& run);

} // namespace os
