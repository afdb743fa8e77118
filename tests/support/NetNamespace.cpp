/*
 * Wraps the ip command to create, enter and delete named network namespaces, and switches the
 * calling thread into one and back. NetNamespace first deletes any leftover namespace of the same
 * name, then adds it with loopback up, and deletes it again on destruction. InsideNamespace keeps
 * the thread's original namespace open so it can return there.
 */
#include "tests/support/NetNamespace.h"

#include "os/Process.h"

#include <QCoreApplication>
#include <QProcess>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace testsupport {

// Output holds both channels merged and is filled only when the program finishes within 60 s; one
// that lingers is killed, and one that never starts also gives false.
bool Run(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output != nullptr)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool CanBuildNamespaces()
{
    return ::geteuid() == 0 && !os::FindProgram(QStringLiteral("ip")).isEmpty();
}

QString NamespacePrefix()
{
    // The process id keeps concurrent test programs apart: pid 4242 gives "lvt4242".
    return QStringLiteral("lvt%1").arg(QCoreApplication::applicationPid());
}

NetNamespace::NetNamespace(const QString& name)
    : m_name(name)
{
    // A namespace left by a test that was killed half-way goes first.
    Run(QStringLiteral("ip"), { QStringLiteral("netns"), QStringLiteral("delete"), m_name });
    // True only when the add and the loopback step both succeed; a failed add skips the second
    // step.
    m_ok = Run(QStringLiteral("ip"), { QStringLiteral("netns"), QStringLiteral("add"), m_name })
        && Run(QStringLiteral("ip"),
            { QStringLiteral("-n"), m_name, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                QStringLiteral("up") });
}

NetNamespace::~NetNamespace()
{
    Run(QStringLiteral("ip"), { QStringLiteral("netns"), QStringLiteral("delete"), m_name });
}

bool NetNamespace::Exec(const QStringList& command) const
{
    return Run(QStringLiteral("ip"), QStringList { QStringLiteral("netns"), QStringLiteral("exec"), m_name } + command);
}

bool NetNamespace::Sysctl(const QString& key, const QString& value) const
{
    return Exec({ QStringLiteral("sysctl"), QStringLiteral("-q"), QStringLiteral("-w"), key + QLatin1Char('=') + value });
}

InsideNamespace::InsideNamespace(const QString& name)
{
    // The thread's own namespace, not the process's: setns() moves only the calling thread, so the
    // destructor must run on this same thread to go back.
    m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = ::open(("/run/netns/" + name.toStdString()).c_str(), O_RDONLY | O_CLOEXEC);
    m_ok = m_home >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
    if (target >= 0)
        ::close(target);
}

InsideNamespace::~InsideNamespace()
{
    if (m_home >= 0) {
        // Switches back only when the switch in was made.
        if (m_ok)
            ::setns(m_home, CLONE_NEWNET);
        ::close(m_home);
    }
}

} // namespace testsupport
