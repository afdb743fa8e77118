#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace testsupport {

// A program a test runs beside itself (an X server, a window manager, a
// screenshot tool). It is ended and waited for when the object goes, also when
// the test fails; and the kernel ends it when the test program dies first, so
// that no crashed or timed-out test leaves it running.
class ChildProcess final {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program, looked up along PATH, with the test program's
    // environment and the given NAME=value entries on top. Its standard
    // output goes into a pipe that readLine() and readAll() read when
    // captureOutput is set, else with its error output to /dev/null. False
    // when it could not be started (no such program: see missing()).
    bool start(
        const QString& program, const QStringList& arguments, const QStringList& environment = {}, bool captureOutput = false);

    bool started() const { return m_pid > 0; }
    // The program was not found or could not be executed.
    bool missing() const { return m_missing; }
    pid_t pid() const { return m_pid; }

    // One line of the program's output without its line break; empty when
    // the output ended or nothing came within the time.
    QByteArray readLine(int timeoutMs);
    // The output up to its end, or what came within the time.
    QByteArray readAll(int timeoutMs);

    // Waits for the program to end by itself: its exit code, or -1 when it
    // did not end within the time or was ended by a signal.
    int wait(int timeoutMs);
    // Ends the program (SIGTERM, then SIGKILL when it lingers) and waits for it.
    void stop();

private:
    // Waits for readable output; false on time-out.
    bool waitReadable(int timeoutMs) const;

    pid_t m_pid = -1;
    int m_output = -1;
    bool m_missing = false;
    QByteArray m_buffered;
};

// Runs a program to its end, at most for the given time (then it is ended),
// and gives its exit code (-1: did not end, or no such program) and output.
struct ProgramResult {
    int exitCode = -1;
    QByteArray output;
};
ProgramResult RunProgram(
    const QString& program, const QStringList& arguments, int timeoutMs = 10000, const QStringList& environment = {});

} // namespace testsupport
