// lorvane-cmd: runs a command file the way the program writes it, in place of
// a command interpreter that this system lacks. Usage: lorvane-cmd FILE
#include "os/AtomicFile.h"
#include "os/CommandFile.h"
#include "os/Environment.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr qint64 kMaxCommandFile = 64 * 1024;

int fail(const QString& message)
{
    std::fprintf(stderr, "lorvane-cmd: %s\n", message.toLocal8Bit().constData());
    return 1;
}

// Runs the program with empty input, the given output and no error output,
// and gives its exit status once it has ended.
int run(const QString& program, const QStringList& arguments, int output)
{
    QList<QByteArray> storage { QFile::encodeName(program) };
    for (const QString& argument : arguments)
        storage.append(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int error = posix_spawn(&child, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return fail(QStringLiteral("cannot start %1: %2").arg(program, QString::fromLocal8Bit(std::strerror(error))));

    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return fail(QStringLiteral("usage: lorvane-cmd FILE"));
    const QString file = QFile::decodeName(argv[1]);
    QByteArray content;
    if (os::ReadWholeFile(file, content, kMaxCommandFile) != 0)
        return fail(QStringLiteral("cannot read %1").arg(file));
    const auto command = os::ParseCommandFile(content);
    if (!command)
        return fail(QStringLiteral("%1 holds no command this interpreter runs").arg(file));

    // As a command interpreter does, the output file is made (or emptied)
    // before the program is looked for.
    int output = -1;
    if (!command->outputFile.isEmpty()) {
        output = ::open(QFile::encodeName(command->outputFile).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (output < 0)
            return fail(QStringLiteral("cannot write %1").arg(command->outputFile));
    }
    QStringList folders { os::AppPath() };
    folders.append(os::Environ(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts));
    const QString program = os::FindCommand(command->program, folders);
    if (program.isEmpty())
        return fail(QStringLiteral("'%1' is not recognized as a command").arg(command->program));
    return run(program, command->arguments, output);
}
