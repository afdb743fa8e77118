#pragma once

#include "platform/Blanks.h"
#include "platform/WorkFolder.h"

#include <QByteArray>
#include <QString>

// The dump run that begins every load: the WINS server from the setting (or
// from the user), the command file in the work folder, and the run of that
// file to its end.
namespace userlist {

inline const QString kCommandFileName = QStringLiteral("winscmd.cmd");
// One spelling for the writer and the reader of the dump: file names here
// are case-sensitive.
inline const QString kDumpFileName = QStringLiteral("WINS.TXT");

inline const QString kServerPrompt = QStringLiteral("Please specify WINS Server name or IP Address");
inline const QString kPromptTitle = QStringLiteral("Lorvane by Quorvel Software");

// The server goes into the command file without its surrounding blanks.
using platform::TrimBlanks;

// The server-name test, on the trimmed server: the empty text, or at most 255
// ASCII letters, digits, hyphens, underscores and full stops beginning with a
// letter or a digit. It is the only gate between what the user types and the
// command that runs, so nothing else is let through.
bool IsAcceptedServerName(const QString& trimmedServer);

// The command file's bytes: WINSDMP, the server when there is one, the
// redirect into the dump file (each percent sign written twice), and two
// line breaks.
QByteArray CommandFileContent(const QString& trimmedServer, const QString& dumpFilePath);

// Runs a dump into the work folder and waits for it to end. True when the
// command file was started and the wait for it is over; false when the dump
// could not be run (refused server name, no command file, no start).
bool RunDump(const platform::WorkFolder& folder);

} // namespace userlist
