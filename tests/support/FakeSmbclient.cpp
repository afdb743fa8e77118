/*
 * Builds a temporary folder with a shell script named smbclient and puts that folder first on PATH
 * through ScopedEnv while the object lives. Each run of the script makes a folder under runs/
 * named after its shell process id, and the accessors read back what the run recorded there.
 */
#include "tests/support/FakeSmbclient.h"
#include "tests/support/Sandbox.h"

#include <QDir>
#include <QFile>

namespace testsupport {

// m_path can use m_dir.path() here because m_dir is declared first and so already exists.
FakeSmbclient::FakeSmbclient(int exitStatus, const QByteArray& standardError)
    : m_path("PATH", QFile::encodeName(m_dir.path()) + ":" + qgetenv("PATH"))
{
    const QString dir = m_dir.path();
    QDir(dir).mkpath(QStringLiteral("runs"));
    writeFile(dir + QStringLiteral("/stderr"), standardError);

    // Each run records into a folder of its own: its arguments separated by
    // zero bytes, so that any byte of an argument shows as it came.
    const QByteArray script = "run=\"" + QFile::encodeName(dir)
        + "/runs/$$\"\n"
          "mkdir \"$run\"\n"
          "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$run/argv\"\n"
          "cat > \"$run/stdin\"\n"
          "cat \""
        + QFile::encodeName(dir)
        + "/stderr\" >&2\n"
          "exit "
        + QByteArray::number(exitStatus) + "\n";
    writeScript(dir + QStringLiteral("/smbclient"), script);
}

void FakeSmbclient::hideEverySmbclient()
{
    // PATH becomes only the runs folder, which holds run folders and no programs, so a lookup
    // along PATH finds nothing.
    m_path.set(QFile::encodeName(m_dir.path() + QStringLiteral("/runs")));
}

int FakeSmbclient::runs() const
{
    return static_cast<int>(QDir(m_dir.path() + QStringLiteral("/runs")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

QString FakeSmbclient::runFolder() const
{
    const QStringList runs = QDir(m_dir.path() + QStringLiteral("/runs")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return runs.isEmpty() ? QString() : m_dir.path() + QStringLiteral("/runs/") + runs.first();
}

std::vector<QByteArray> FakeSmbclient::arguments() const
{
    const QByteArray all = readFile(runFolder() + QStringLiteral("/argv"));
    std::vector<QByteArray> arguments;
    qsizetype start = 0;
    // Every argument ends with a zero byte, so each piece is cut at one; "a\0\0b\0" gives "a", ""
    // and "b".
    for (qsizetype end = all.indexOf('\0'); end >= 0; start = end + 1, end = all.indexOf('\0', start))
        arguments.push_back(all.mid(start, end - start));
    return arguments;
}

QByteArray FakeSmbclient::standardInput() const
{
    return readFile(runFolder() + QStringLiteral("/stdin"));
}

} // namespace testsupport
