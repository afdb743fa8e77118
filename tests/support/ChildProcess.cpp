/*
 * Runs a helper program with fork and execvpe, optionally with its standard output in a pipe, and
 * ends it together with its process group. start() blocks on a close-on-exec pipe to learn whether
 * the exec succeeded. readLine() and readAll() share m_buffered while they drain the pipe under
 * poll time-outs. wait() reaps the child and closes the pipe, and stop(), which start() and the
 * destructor both call, signals and reaps any child still held.
 */
#include "ChildProcess.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {
namespace {

// Exit code of a child whose exec failed; the parent tells it apart from
// the program's own codes by the pipe that closes only at a successful exec.
constexpr int kExecFailed = 127;

// Keeps each inherited entry whose name no override names, then appends the overrides, so each
// override wins: with PATH=/bin and HOME=/h inherited and the override PATH=/x, the result is
// HOME=/h, PATH=/x.
std::vector<QByteArray> mergedEnvironment(const QStringList& overrides)
{
    std::vector<QByteArray> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const QByteArray text(*entry);
        const QByteArray name = text.left(text.indexOf('='));
        bool replaced = false;
        for (const QString& override : overrides)
            replaced = replaced || override.section(QLatin1Char('='), 0, 0).toLocal8Bit() == name;
        if (!replaced)
            entries.push_back(text);
    }
    for (const QString& override : overrides)
        entries.push_back(override.toLocal8Bit());
    return entries;
}

// The pointers point into the buffers of texts and end with a null entry, as exec expects; texts
// must stay alive and unchanged until the exec.
std::vector<char*> pointers(std::vector<QByteArray>& texts)
{
    std::vector<char*> result;
    for (QByteArray& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

int remaining(const QElapsedTimer& timer, int timeoutMs)
{
    // Clamped to zero because poll() waits forever on a negative time-out: with 100 ms allowed and
    // 130 ms gone this gives 0, which means one last check.
    return std::max(0, timeoutMs - static_cast<int>(timer.elapsed()));
}

} // namespace

ChildProcess::~ChildProcess()
{
    stop();
}

bool ChildProcess::start(const QString& program, const QStringList& arguments, const QStringList& environment, bool captureOutput)
{
    stop();
    m_missing = false;
    m_buffered.clear();

    // Everything the child needs is made before the fork: after it, in a
    // program with threads, only async-signal-safe calls may run.
    std::vector<QByteArray> argTexts { QFile::encodeName(program) };
    for (const QString& argument : arguments)
        argTexts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv = pointers(argTexts);
    std::vector<QByteArray> envTexts = mergedEnvironment(environment);
    std::vector<char*> envp = pointers(envTexts);

    int output[2] = { -1, -1 };
    // Close-on-exec keeps these pipe ends out of the exec'd program; the dup2 copy on standard
    // output does not carry the flag, so output still flows.
    if (captureOutput && pipe2(output, O_CLOEXEC) != 0)
        return false;
    int execCheck[2] = { -1, -1 };
    if (pipe2(execCheck, O_CLOEXEC) != 0)
        return false;
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid == 0) {
        // If the parent died before prctl() took effect, no signal would ever come, so the parent
        // id is compared with the one taken before the fork.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(kExecFailed);
        // Its own process group, so that stop() reaches what it starts too.
        setpgid(0, 0);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(captureOutput ? output[1] : null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (null > STDERR_FILENO)
            close(null);
        execvpe(argv[0], argv.data(), envp.data());
        const int error = errno;
        (void)!write(execCheck[1], &error, sizeof(error));
        _exit(kExecFailed);
    }
    close(execCheck[1]);
    if (captureOutput)
        close(output[1]);
    if (pid < 0) {
        close(execCheck[0]);
        if (captureOutput)
            close(output[0]);
        return false;
    }
    m_pid = pid;
    m_output = captureOutput ? output[0] : -1;

    int error = 0;
    ssize_t got;
    do
        got = read(execCheck[0], &error, sizeof(error));
    while (got < 0 && errno == EINTR);
    close(execCheck[0]);
    // Any bytes mean the exec failed, whatever the errno was; the child then exits with
    // kExecFailed and is reaped here.
    if (got > 0) {
        m_missing = true;
        wait(5000);
        return false;
    }
    return true;
}

bool ChildProcess::waitReadable(int timeoutMs) const
{
    pollfd fd { m_output, POLLIN, 0 };
    int ready;
    do
        ready = poll(&fd, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

QByteArray ChildProcess::readLine(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (m_output >= 0) {
        const qsizetype end = m_buffered.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = m_buffered.left(end);
            m_buffered.remove(0, end + 1);
            return line;
        }
        if (!waitReadable(remaining(timer, timeoutMs)))
            return {};
        char chunk[4096];
        const ssize_t got = read(m_output, chunk, sizeof(chunk));
        if (got <= 0)
            break;
        m_buffered.append(chunk, got);
    }
    // At the end of the output, on a read error, or once wait() has closed the pipe, whatever is
    // buffered comes back whole, line breaks included.
    return std::exchange(m_buffered, {});
}

QByteArray ChildProcess::readAll(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (m_output >= 0 && waitReadable(remaining(timer, timeoutMs))) {
        char chunk[65536];
        const ssize_t got = read(m_output, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        m_buffered.append(chunk, got);
    }
    return std::exchange(m_buffered, {});
}

int ChildProcess::wait(int timeoutMs)
{
    if (m_pid <= 0)
        return -1;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid || (done < 0 && errno != EINTR)) {
            const int code = done == m_pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_pid = -1;
            if (m_output >= 0) {
                close(m_output);
                m_output = -1;
            }
            return code;
        }
        // On time-out m_pid is kept, so stop() can still signal the child; polling every 2 ms
        // bounds the delay after it exits.
        if (timer.elapsed() >= timeoutMs)
            return -1;
        usleep(2000);
    }
}

void ChildProcess::stop()
{
    if (m_pid > 0) {
        kill(-m_pid, SIGTERM);
        kill(m_pid, SIGTERM);
        // wait() also returns -1 for a child ended by a signal, but then it has cleared m_pid, so
        // only a time-out leads to SIGKILL and a blocking reap.
        if (wait(5000) == -1 && m_pid > 0) {
            kill(-m_pid, SIGKILL);
            kill(m_pid, SIGKILL);
            int status = 0;
            while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
            m_pid = -1;
        }
    }
    if (m_output >= 0) {
        close(m_output);
        m_output = -1;
    }
}

ProgramResult RunProgram(const QString& program, const QStringList& arguments, int timeoutMs, const QStringList& environment)
{
    ChildProcess child;
    ProgramResult result;
    if (!child.start(program, arguments, environment, true))
        return result;
    result.output = child.readAll(timeoutMs);
    // Both steps get the whole time, so a child can run for up to twice timeoutMs; one still
    // running is stopped by the destructor.
    result.exitCode = child.wait(timeoutMs);
    return result;
}

} // namespace testsupport
