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

// smbclient sends at most this many bytes of text, each line end counted as
// the CR LF it becomes, and silently drops the rest.
inline constexpr qsizetype kMaxMessageWireBytes = 1598;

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
