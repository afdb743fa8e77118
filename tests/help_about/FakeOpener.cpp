#include "FakeOpener.h"

#include <QFile>
#include <QTest>

namespace helptest {

FakeOpener::FakeOpener(bool installed)
{
    const QString bin = m_sandbox.makeFolder(QStringLiteral("bin"));
    if (installed) {
        // One short appending write per start: lines of two starts never mix.
        m_sandbox.writeScript(QStringLiteral("bin/xdg-open"),
            "line=\"\"\n"
            "for a in \"$@\"; do line=\"$line[$a]\"; done\n"
            "printf '%s\\n' \"$line\" >> '"
                + QFile::encodeName(m_sandbox.path(QStringLiteral("starts.log"))) + "'\n");
    }
    // Only this folder: a real opener elsewhere on PATH is never found.
    m_sandbox.setEnv("PATH", QFile::encodeName(bin));
    os::SetShellRequestWatcher([this](const os::ShellRequest& request) { requests.push_back(request); });
}

FakeOpener::~FakeOpener()
{
    os::SetShellRequestWatcher({});
}

QStringList FakeOpener::starts() const
{
    const QByteArray log = testsupport::readFile(m_sandbox.path(QStringLiteral("starts.log")));
    return QString::fromUtf8(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool FakeOpener::waitForStarts(int count) const
{
    return QTest::qWaitFor([&] { return starts().size() >= count; }, 20000);
}

} // namespace helptest
