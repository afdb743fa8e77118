#include "os/Process.h"

#include "os/DetachedStart.h"
#include "os/Environment.h"
#include "os/NativeName.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace os {

QString FindProgram(const QString& name)
{
    if (name.isEmpty())
        return {};
    if (name.contains(QLatin1Char('/'))) {
        QFileInfo info(name);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    const QStringList dirs = Environ(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& dir : dirs) {
        QFileInfo info(QDir(dir).filePath(name));
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return {};
}

uint32_t StartProgram(const QString& program, const QStringList& arguments, int /*windowStyle*/)
{
    const QString path = FindProgram(program);
    if (path.isEmpty())
        return 0;
    // The arguments go as bytes: QProcess would pass each through UTF-8, and
    // a path that is not UTF-8 would name a look-alike of its folder.
    std::vector<QByteArray> storage { NativeName(path) };
    for (const QString& argument : arguments)
        storage.push_back(NativeName(argument));
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);
    // A window of its own is the business of the program started (a terminal
    // emulator opens one); from here every process starts detached.
    return StartDetached(argv.data());
}

uint32_t Shell(const QString& commandText, int windowStyle)
{
    const QString text = commandText.trimmed();
    QString program;
    QString rest;
    if (text.startsWith(QLatin1Char('"'))) {
        const qsizetype close = text.indexOf(QLatin1Char('"'), 1);
        if (close < 0)
            return 0;
        program = text.mid(1, close - 1);
        rest = text.mid(close + 1);
    } else {
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        program = blank < 0 ? text : text.left(blank);
        rest = blank < 0 ? QString() : text.mid(blank + 1);
    }
    QStringList arguments = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (program.endsWith(QLatin1String(".cmd"), Qt::CaseInsensitive)) {
        // No command interpreter of the system reads command files here: ours,
        // which lives beside the program, does.
        arguments.prepend(program);
        program = QDir(AppPath()).filePath(QStringLiteral("lorvane-cmd"));
    }
    return StartProgram(program, arguments, windowStyle);
}

HANDLE OpenProcess(uint32_t /*desiredAccess*/, bool /*inheritHandle*/, uint32_t processId)
{
    if (processId == 0)
        return 0;
    // A pidfd refers to one process whatever becomes of its id later, and it
    // works for processes that are not our children, as a Windows handle does.
    const long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(processId), 0);
    if (fd < 0)
        return 0;
    // Handle 0 means "none": keep the descriptor above the standard three.
    const int handle = ::fcntl(static_cast<int>(fd), F_DUPFD_CLOEXEC, 3);
    ::close(static_cast<int>(fd));
    return handle < 0 ? 0 : handle;
}

uint32_t WaitForSingleObject(HANDLE handle, uint32_t milliseconds)
{
    if (handle <= 0)
        return WAIT_FAILED;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        int timeout = -1;
        if (milliseconds != INFINITE) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            timeout = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd pfd { static_cast<int>(handle), POLLIN, 0 };
        const int n = ::poll(&pfd, 1, timeout);
        if (n > 0)
            return WAIT_OBJECT_0;
        if (n == 0)
            return WAIT_TIMEOUT;
        if (errno != EINTR)
            return WAIT_FAILED;
    }
}

bool CloseHandle(HANDLE handle)
{
    return handle > 0 && ::close(static_cast<int>(handle)) == 0;
}

} // namespace os
