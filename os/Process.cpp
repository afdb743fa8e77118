#include "os/Process.h"

#include "os/Environment.h"
#include "os/OwnChildren.h"
#include "os/Spawn.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

extern char** environ;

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
    const ArgumentVector argv(path, arguments);
    // A window of its own is the business of the program started (a terminal
    // emulator opens one); from here every process starts in a session of its
    // own, with no terminal and no inherited input or output.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const OwnSessionAttributes attributes;
    pid_t child = 0;
    const int error = ::posix_spawn(&child, argv.program(), &actions, attributes.get(), argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0 || child <= 0)
        return 0;
    // It stays our child: a wait for it needs nothing the kernel may lack,
    // and it is reaped as it ends.
    WatchChild(child);
    return static_cast<uint32_t>(child);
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
    const auto pid = static_cast<pid_t>(processId);
    // A process we started ourselves is watched from its start: its end event
    // needs no pidfd, which a kernel before 5.3 lacks and a seccomp filter
    // may refuse. Its id cannot name another process while it is watched.
    if (const int end = OpenChildEnd(pid); end >= 0)
        return end;
    // Any other process: a pidfd refers to one process whatever becomes of
    // its id later, and works for processes that are not our children, as a
    // Windows handle does. Without one, it cannot be waited for.
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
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
