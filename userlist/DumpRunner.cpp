#include "userlist/DumpRunner.h"

#include "os/Dialogs.h"
#include "os/NativeName.h"
#include "os/Process.h"
#include "platform/Settings.h"

#include <QFile>

#include <algorithm>

namespace userlist {
namespace {

constexpr qsizetype kMaxServerName = 255;

bool isAsciiLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
}

// Creates the file, or empties an existing one, and writes it whole.
bool writeCommandFile(const platform::WorkFolder& folder, const QByteArray& content)
{
    QFile file;
    if (!platform::OpenWorkFile(folder, kCommandFileName, QIODevice::WriteOnly | QIODevice::Truncate, file))
        return false;
    const bool written = file.write(content) == content.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

bool fitsCommandLine(const QString& path)
{
    return !path.contains(QLatin1Char('"')) && !path.contains(QLatin1Char('\r')) && !path.contains(QLatin1Char('\n'));
}

} // namespace

bool IsAcceptedServerName(const QString& trimmedServer)
{
    if (trimmedServer.isEmpty())
        return true;
    if (trimmedServer.size() > kMaxServerName || !isAsciiLetterOrDigit(trimmedServer.front()))
        return false;
    return std::all_of(trimmedServer.begin(), trimmedServer.end(), [](QChar c) {
        return isAsciiLetterOrDigit(c) || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
    });
}

QByteArray CommandFileContent(const QString& trimmedServer, const QString& dumpFilePath)
{
    QByteArray line("WINSDMP");
    if (!trimmedServer.isEmpty())
        line += ' ' + trimmedServer.toLocal8Bit();
    // A command file reads a doubled percent sign as one.
    // The folder's bytes as the system has them, UTF-8 or not.
    QByteArray path = os::NativeName(dumpFilePath);
    path.replace("%", "%%");
    line += " >\"" + path + '"';
    return line + "\r\n\r\n";
}

bool RunDump(const platform::WorkFolder& folder)
{
    QString server = platform::ReadRegString(os::HKEY_CURRENT_USER, platform::kSettingKey, platform::kWINSServer);
    if (server.isEmpty())
        server = os::InputBox(kServerPrompt, kPromptTitle);
    platform::WriteRegString(os::HKEY_CURRENT_USER, platform::kSettingKeyForWrite, platform::kWINSServer, server);

    const QString trimmed = TrimBlanks(server);
    if (!IsAcceptedServerName(trimmed))
        return false;

    // A folder that could not be made, or is not ours alone, takes no files.
    if (!folder.usable)
        return false;
    const QString commandFile = folder.path + QLatin1Char('/') + kCommandFileName;
    const QString dumpFile = folder.path + QLatin1Char('/') + kDumpFileName;
    // The command line quotes the paths and ends at a line break: a path that
    // holds either would name another file, or another program, than ours.
    if (!fitsCommandLine(folder.path))
        return false;
    if (!writeCommandFile(folder, CommandFileContent(trimmed, dumpFile)))
        return false;

    const uint32_t processId = os::Shell(QLatin1Char('"') + commandFile + QLatin1Char('"'), os::SW_HIDE);
    if (processId == 0)
        return false;
    // The wait has no bound: the load must not read a dump still being written.
    if (const os::HANDLE process = os::OpenProcess(os::SYNCHRONIZE, false, processId)) {
        os::WaitForSingleObject(process, os::INFINITE);
        os::CloseHandle(process);
    }
    return true;
}

} // namespace userlist
