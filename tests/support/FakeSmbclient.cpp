#include "tests/support/FakeSmbclient.h"

#include <QDir>
#include <QFile>

namespace testsupport {

FakeSmbclient::FakeSmbclient(int exitStatus, const QByteArray& standardError)
    : m_savedPath(qgetenv("PATH"))
{
    const QString dir = m_dir.path();
    QDir(dir).mkpath(QStringLiteral("runs"));
    QFile error(dir + QStringLiteral("/stderr"));
    error.open(QIODevice::WriteOnly);
    error.write(standardError);
    error.close();

    // Each run records into a folder of its own: its arguments separated by
    // zero bytes, so that any byte of an argument shows as it came.
    const QByteArray script = "#!/bin/sh\n"
                              "run=\""
        + QFile::encodeName(dir)
        + "/runs/$$\"\n"
          "mkdir \"$run\"\n"
          "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$run/argv\"\n"
          "cat > \"$run/stdin\"\n"
          "cat \""
        + QFile::encodeName(dir)
        + "/stderr\" >&2\n"
          "exit "
        + QByteArray::number(exitStatus) + "\n";
    QFile program(dir + QStringLiteral("/smbclient"));
    program.open(QIODevice::WriteOnly);
    program.write(script);
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(dir) + ":" + m_savedPath);
}

FakeSmbclient::~FakeSmbclient()
{
    qputenv("PATH", m_savedPath);
}

void FakeSmbclient::hideEverySmbclient()
{
    qputenv("PATH", QFile::encodeName(m_dir.path() + QStringLiteral("/runs")));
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
    QFile file(runFolder() + QStringLiteral("/argv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray all = file.readAll();
    std::vector<QByteArray> arguments;
    qsizetype start = 0;
    for (qsizetype end = all.indexOf('\0'); end >= 0; start = end + 1, end = all.indexOf('\0', start))
        arguments.push_back(all.mid(start, end - start));
    return arguments;
}

QByteArray FakeSmbclient::standardInput() const
{
    QFile file(runFolder() + QStringLiteral("/stdin"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace testsupport
