// lorvane-cmd: runs a command file the way the program writes it, in place of
// a command interpreter that this system lacks. Usage: lorvane-cmd FILE
#include "os/AtomicFile.h"
#include "os/ChildSignal.h"
#include "os/CommandFile.h"
#include "os/Environment.h"
#include "os/ErrorOutput.h"
#include "os/NativeName.h"
#include "os/Spawn.h"
#include "os/StandardDescriptors.h"
#include "os/cmd/ChildOutput.h"
#include "os/cmd/OutputFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr qint64 kMaxCommandFile = 64 * 1024;

int fail(const QString& message)
{
    os::WriteErrorLine(QStringLiteral("lorvane-cmd: ") + message);
    return 1;
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Starts the program with empty input, no error output and the given
// standard output (the interpreter's own when it is -1): its process id, or
// 0 after saying why it did not start.
pid_t start(const QString& program, const QStringList& arguments, int output, bool defaultFileSizeSignal)
{
    const os::ArgumentVector argv(program, arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (defaultFileSizeSignal) {
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGXFSZ);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    pid_t child = 0;
    const int error = posix_spawn(&child, argv.program(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error == 0)
        return child;
    fail(QStringLiteral("cannot start %1: %2").arg(program, errorText(error)));
    return 0;
}

struct Run {
    int exitCode = 1;
    int outputError = 0; // the output could not be stored whole
};

// Runs the program into the output file, or into the interpreter's own
// output when there is none, and gives its exit status once it has ended.
Run run(const QString& program, const QStringList& arguments, os::OutputFile* output, bool defaultFileSizeSignal)
{
    Run result;
    int pipe[2] = { -1, -1 };
    if (output) {
        result.outputError = output->begin();
        if (result.outputError == 0 && ::pipe2(pipe, O_CLOEXEC) != 0)
            result.outputError = errno;
        if (result.outputError != 0)
            return result;
    }
    const pid_t child = start(program, arguments, pipe[1], defaultFileSizeSignal);
    if (output)
        ::close(pipe[1]);
    if (child == 0) {
        if (output)
            ::close(pipe[0]);
        return result;
    }
    int status = 0;
    if (output) {
        // Like a command interpreter, this one is done when its program is:
        // not when whatever the program left running lets go of the output.
        const os::ChildEnd end = os::CollectUntilExit(
            child, pipe[0], [output](const char* data, std::size_t size) { return output->append(data, size); });
        result.outputError = end.outputError;
        if (!end.waited)
            return result;
        status = end.status;
    } else {
        while (::waitpid(child, &status, 0) < 0) {
            if (errno != EINTR)
                return result;
        }
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (output && result.exitCode == 0 && result.outputError == 0)
        result.outputError = output->commit();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    // Before the command file, the output file or the pipe is opened: none of
    // them may take the number of a closed standard descriptor.
    os::OpenClosedStandardDescriptors();
    os::RestoreChildSignal();
    // A file size limit then shows as a failed write, which leaves the output
    // empty, instead of ending the interpreter with its output half made.
    const bool defaultFileSizeSignal = std::signal(SIGXFSZ, SIG_IGN) == SIG_DFL;

    if (argc != 2)
        return fail(QStringLiteral("usage: lorvane-cmd FILE"));
    const QString file = os::NameFromNative(argv[1]);
    QByteArray content;
    // Like the output, the command file is not read through a link, nor from
    // anything but a plain file.
    if (const int error = os::ReadWholeFile(file, content, kMaxCommandFile, os::FinalLink::Refuse))
        return fail(QStringLiteral("cannot read %1: %2").arg(file, errorText(error)));
    const auto command = os::ParseCommandFile(content);
    if (!command)
        return fail(QStringLiteral("%1 holds no command this interpreter runs").arg(file));

    // As a command interpreter does, the output file is made (or emptied)
    // before the program is looked for.
    std::optional<os::OutputFile> output;
    if (!command->outputFile.isEmpty()) {
        output.emplace();
        if (const int error = output->create(command->outputFile))
            return fail(QStringLiteral("cannot write %1: %2").arg(command->outputFile, errorText(error)));
    }
    QStringList folders { os::AppPath() };
    folders.append(os::Environ(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts));
    const QString program = os::FindCommand(command->program, folders);
    if (program.isEmpty())
        return fail(QStringLiteral("'%1' is not recognized as a command").arg(command->program));
    const Run result = run(program, command->arguments, output ? &*output : nullptr, defaultFileSizeSignal);
    // A program that failed, or an output that could not be stored whole,
    // leaves the output file empty: a reader must not take part of an output
    // for all of it.
    if (result.outputError != 0) {
        fail(QStringLiteral("cannot write %1: %2").arg(command->outputFile, errorText(result.outputError)));
        return result.exitCode != 0 ? result.exitCode : 1;
    }
    return result.exitCode;
}
