// The command interpreter as the dump runner starts it: a real process on a
// real command file.
#include "Sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using testsupport::Sandbox;

namespace {

class LorvaneCmd : public testing::Test {
protected:
    LorvaneCmd()
    {
        pathFolder = sandbox.makeFolder(QStringLiteral("path"));
        sandbox.setEnv("PATH", QFile::encodeName(pathFolder) + ":/usr/bin:/bin");
        // Records its arguments one a line and what it finds on its input,
        // prints to both outputs, and leaves a mark that it ran.
        sandbox.writeScript(QStringLiteral("path/fakedump"),
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log()
                + "'\n"
                  "printf 'stdin=%s\\n' \"$(cat)\" >> '"
                + log()
                + "'\n"
                  "echo dump-output\necho tool-error >&2\n");
    }

    QByteArray log() const { return QFile::encodeName(sandbox.path(QStringLiteral("args.log"))); }

    // Runs the interpreter on a command file; its exit code.
    int run(const QByteArray& content)
    {
        const QString file = sandbox.writeFile(QStringLiteral("work dir/winscmd.cmd"), content);
        QProcess process;
        process.setWorkingDirectory(sandbox.path());
        process.start(QStringLiteral(LORVANE_BIN_DIR "/lorvane-cmd"), { file });
        process.waitForFinished(60000);
        errors = process.readAllStandardError();
        output = process.readAllStandardOutput();
        return process.exitCode();
    }

    Sandbox sandbox;
    QString pathFolder;
    QByteArray errors;
    QByteArray output;
};

TEST_F(LorvaneCmd, RunsTheProgramWithItsArgumentIntoTheOutputFile)
{
    const QByteArray target = QFile::encodeName(sandbox.path(QStringLiteral("work dir/50% done/WINS.TXT")));
    QDir().mkpath(sandbox.path(QStringLiteral("work dir/50% done")));
    QByteArray doubled = target;
    doubled.replace("%", "%%");
    EXPECT_EQ(run("FAKEDUMP wins-01 >\"" + doubled + "\"\r\n\r\n"), 0) << errors.constData();
    EXPECT_EQ(testsupport::readFile(QFile::decodeName(target)), QByteArray("dump-output\n"));
    EXPECT_EQ(testsupport::readFile(QFile::decodeName(log())), QByteArray("wins-01\nstdin=\n"));
    // The tool's error output is discarded, not passed on.
    EXPECT_FALSE(errors.contains("tool-error"));
    EXPECT_TRUE(output.isEmpty());
}

TEST_F(LorvaneCmd, ExpandsNothingAndRunsNothingElse)
{
    EXPECT_EQ(run("fakedump $(touch pwned) ;touch pwned2 `touch pwned3` * >out\r\ntouch pwned4\r\n"), 0);
    EXPECT_EQ(testsupport::readFile(QFile::decodeName(log())),
        QByteArray("$(touch\npwned)\n;touch\npwned2\n`touch\npwned3`\n*\nstdin=\n"));
    for (const char* name : { "pwned", "pwned2", "pwned3", "pwned4" })
        EXPECT_FALSE(QFile::exists(sandbox.path(QString::fromLatin1(name)))) << name;
}

TEST_F(LorvaneCmd, ALineAShellWouldActOnRunsNothing)
{
    EXPECT_NE(run("fakedump a | touch pwned\r\n"), 0);
    EXPECT_FALSE(QFile::exists(QFile::decodeName(log())));
    EXPECT_FALSE(QFile::exists(sandbox.path(QStringLiteral("pwned"))));
}

TEST_F(LorvaneCmd, AnUnknownProgramLeavesAnEmptyOutputFile)
{
    const QString target = sandbox.writeFile(QStringLiteral("WINS.TXT"), "an earlier dump");
    EXPECT_NE(run("NOSUCHTOOL >\"" + QFile::encodeName(target) + "\"\r\n"), 0);
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(testsupport::readFile(target), QByteArray());
}

} // namespace
