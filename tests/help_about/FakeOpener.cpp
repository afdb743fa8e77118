#include "FakeOpener.h"

#include <QFile>
#include <QTest>

namespace helptest {

FakeOpener::FakeOpener(bool installed)
    : m_oldPath(qgetenv("PATH"))
{
    if (installed) {
        // One short appending write per start: lines of two starts never mix.
        const QString script = QStringLiteral("#!/bin/sh\n"
                                              "line=\"\"\n"
                                              "for a in \"$@\"; do line=\"$line[$a]\"; done\n"
                                              "printf '%s\\n' \"$line\" >> '%1/starts.log'\n")
                                   .arg(m_dir.path());
        QFile file(m_dir.filePath(QStringLiteral("xdg-open")));
        file.open(QIODevice::WriteOnly);
        file.write(script.toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The folder of the fake comes first; without it no folder of PATH holds
    // an opener, yet /bin stays out so that a real one cannot be found.
    qputenv("PATH", m_dir.path().toLocal8Bit());
    os::SetShellRequestWatcher([this](const os::ShellRequest& request) { requests.push_back(request); });
}

FakeOpener::~FakeOpener()
{
    os::SetShellRequestWatcher({});
    qputenv("PATH", m_oldPath);
}

QStringList FakeOpener::starts() const
{
    QFile log(m_dir.filePath(QStringLiteral("starts.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool FakeOpener::waitForStarts(int count) const
{
    return QTest::qWaitFor([&] { return starts().size() >= count; }, 20000);
}

} // namespace helptest
