/*
 * Builds a throwaway network namespace holding a Samba receiver for messenger tests. The call
 * order is fixed: create adds the namespace, then start sets up a veth pair and starts nmbd, then
 * startReceiver starts smbd, and runAsSender runs client code inside. Every step that must see the
 * namespace goes through inNamespace. It runs a callback on a short-lived thread that joins the
 * namespace and gets a private mount table, with the test's run folder and, for the sender, its
 * /etc/samba bound over the real ones. start must come before startReceiver because the server
 * configuration names m_alias and smbd binds only to the interface that start adds. Files live
 * under m_dir and daemon pids in m_nmbd and m_smbd; the destructor stops both and deletes the
 * namespace only when create succeeded.
 */
#include "tests/messenger/SambaNamespace.h"

#include "os/BoundedRun.h"
#include "os/Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Declared here because posix_spawn takes an explicit environment array; startDaemon copies this
// one, minus TMPDIR.
extern char** environ;

using namespace std::chrono_literals;

namespace testsupport {
namespace {

// The receiver's own address, inside the namespace only.
const QString kAddress = QStringLiteral("192.168.231.1");
// One end of the veth pair that start creates; both configurations bind to it alone.
const QString kInterface = QStringLiteral("lvm0");
// The NetBIOS name both daemons take; the alias given to start is registered beside it.
const QString kReceiverName = QStringLiteral("LVRECV");

// Tries os::FindProgram first, then falls back to the fixed folders in the order listed and
// returns the first executable path. An empty result means none was found, which is what
// unavailable reports as not installed.
QString program(const QString& name)
{
    const QString found = os::FindProgram(name);
    if (!found.isEmpty())
        return found;
    for (const char* dir : { "/usr/sbin/", "/sbin/", "/usr/bin/" }) {
        const QString path = QString::fromLatin1(dir) + name;
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return {};
}

// True only when the file opened and every byte was written; an empty content truncates the file
// and counts as success, which is how the empty lmhosts is made.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The settings that keep a Samba program's files in the test's folder.
QByteArray ownFolders(const QString& base)
{
    QByteArray text;
    for (const char* setting :
        { "lock directory", "state directory", "cache directory", "pid directory", "private dir", "ncalrpc dir" }) {
        // Each folder takes the setting's first word: with base /x, "lock directory" gives /x/lock
        // and "private dir" gives /x/private.
        const QString folder = base + QLatin1Char('/') + QString::fromLatin1(setting).section(QLatin1Char(' '), 0, 0);
        QDir().mkpath(folder);
        text += "  " + QByteArray(setting) + " = " + QFile::encodeName(folder) + "\n";
    }
    // Samba replaces %m with the client's machine name, so each client gets a log file of its own.
    text += "  log file = " + QFile::encodeName(base) + "/log.%m\n";
    return text;
}

// Probes with a full TCP connect, so true means something accepts on address:port in the calling
// thread's network namespace; a socket or connect failure gives false, and the socket is closed
// either way.
bool listening(const QString& address, uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in peer {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    ::inet_pton(AF_INET, address.toLatin1().constData(), &peer.sin_addr);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
    ::close(fd);
    return connected;
}

} // namespace

// The pid in the name keeps concurrent test processes apart, e.g. pid 4321 gives lorvane-msg-4321.
SambaNamespace::SambaNamespace()
    : m_name(QStringLiteral("lorvane-msg-%1").arg(::getpid()))
{
    // The guest account that runs the message command must reach the inbox.
    QFile::setPermissions(m_dir.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
}

// The two daemons are stopped first through their own pids; then whatever else runs in the
// namespace is killed outright before the namespace is deleted. Without a successful create there
// is nothing to list or delete.
SambaNamespace::~SambaNamespace()
{
    stop(m_smbd);
    stop(m_nmbd);
    if (!m_created)
        return;
    // Whatever our daemons left running in the namespace goes with it.
    QByteArray pids;
    // ip netns pids prints one pid per line; blank or non-numeric lines parse as 0 and are
    // skipped.
    if (ip({ QStringLiteral("netns"), QStringLiteral("pids"), m_name }, &pids))
        for (const QByteArray& pid : pids.split('\n'))
            if (pid.trimmed().toInt() > 0)
                ::kill(pid.trimmed().toInt(), SIGKILL);
    ip({ QStringLiteral("netns"), QStringLiteral("del"), m_name });
}

// Checks root first, then each tool, then /etc/samba, and returns the first reason found.
// /etc/samba must be a folder because the sender's configuration is bind-mounted over it.
QString SambaNamespace::unavailable()
{
    if (::geteuid() != 0)
        return QStringLiteral("needs root for network namespaces");
    for (const char* tool : { "ip", "smbd", "nmbd", "nmblookup", "smbclient" })
        if (program(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
    if (!QFileInfo(QStringLiteral("/etc/samba")).isDir())
        return QStringLiteral("no /etc/samba to lay the test's configuration over");
    return {};
}

QString SambaNamespace::path(const QString& relative) const
{
    return m_dir.path() + QLatin1Char('/') + relative;
}

// Runs ip under a 30-second limit; on timeout it kills and reaps the process and fails. Success
// needs a normal exit with code 0, and output, when given, receives standard output whatever that
// code was.
bool SambaNamespace::ip(const QStringList& arguments, QByteArray* output) const
{
    QProcess process;
    process.start(program(QStringLiteral("ip")), arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The empty text only says that work ran: a failure inside work is not seen here. Because the
// caller blocks until the thread ends, work may capture the caller's locals by reference.
QString SambaNamespace::inNamespace(const std::function<void()>& work, bool clientConfiguration)
{
    const QByteArray etc = QFile::encodeName(path(QStringLiteral("client-etc")));
    const QByteArray run = QFile::encodeName(path(QStringLiteral("run")));
    const QByteArray namespaceFile = QFile::encodeName(QStringLiteral("/run/netns/") + m_name);
    QString failure;
    // Namespaces belong to a thread: this one alone gets the private mount
    // table and the test's network, and so does every process it starts.
    std::thread inside([&] {
        // The file under /run/netns exists only after create's ip netns add.
        const int network = ::open(namespaceFile.constData(), O_RDONLY | O_CLOEXEC);
        if (network < 0) {
            failure = QStringLiteral("no network namespace %1").arg(m_name);
            return;
        }
        // The mount namespace is unshared on this thread before any mount below, so the host's
        // mount table keeps none of them; the namespace fd is closed whether or not joining
        // succeeded.
        const bool joined = ::unshare(CLONE_NEWNS) == 0 && ::setns(network, CLONE_NEWNET) == 0;
        ::close(network);
        if (!joined) {
            failure = QStringLiteral("cannot enter namespace %1").arg(m_name);
            return;
        }
        // Private first, so that nothing mounted here shows outside.
        const bool runSamba = QFileInfo(QStringLiteral("/run/samba")).isDir();
        // Where the host has /run/samba, only that is covered by the test's run/samba; otherwise
        // the whole /run is covered by the test's run folder.
        const QByteArray runTarget = runSamba ? QByteArrayLiteral("/run/samba") : QByteArrayLiteral("/run");
        const QByteArray runSource = runSamba ? run + "/samba" : run;
        // /etc/samba is covered only when clientConfiguration is set; the daemons get their
        // configuration through -s instead.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(runSource.constData(), runTarget.constData(), nullptr, MS_BIND, nullptr) != 0
            || (clientConfiguration && ::mount(etc.constData(), "/etc/samba", nullptr, MS_BIND, nullptr) != 0)) {
            failure = QStringLiteral("cannot lay the test's folders over /run/samba and /etc/samba");
            return;
        }
        work();
    });
    // join waits for work to finish, so failure and anything work set are final once this returns.
    inside.join();
    return failure;
}

// m_created also tells the destructor whether there is a namespace to clean up.
bool SambaNamespace::create()
{
    m_created = ip({ QStringLiteral("netns"), QStringLiteral("add"), m_name });
    return m_created;
}

QString SambaNamespace::start(const QString& alias)
{
    m_alias = alias;
    // A veth pair inside the namespace: nmbd needs an interface that is not
    // loopback and can broadcast; both ends stay in the namespace.
    const QList<QStringList> steps = {
        { QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up") },
        { QStringLiteral("link"), QStringLiteral("add"), kInterface, QStringLiteral("type"), QStringLiteral("veth"),
            QStringLiteral("peer"), QStringLiteral("name"), QStringLiteral("lvm1") },
        { QStringLiteral("addr"), QStringLiteral("add"), kAddress + QStringLiteral("/24"), QStringLiteral("brd"),
            QStringLiteral("+"), QStringLiteral("dev"), kInterface },
        { QStringLiteral("link"), QStringLiteral("set"), kInterface, QStringLiteral("up") },
        { QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lvm1"), QStringLiteral("up") },
    };
    // Each step runs as ip -n <name> followed by the step, so it acts inside the namespace. The
    // first step that fails stops the rest and is named in the result, e.g. "ip link set lvm0 up
    // failed".
    for (const QStringList& step : steps)
        if (!ip(QStringList { QStringLiteral("-n"), m_name } + step))
            return QStringLiteral("ip %1 failed").arg(step.join(QLatin1Char(' ')));

    // run/samba must exist before inNamespace binds it or its parent over the host's folder.
    QDir().mkpath(path(QStringLiteral("run/samba")));
    // inbox receives what the guest-run message command moves, and spool holds smbd's temporary
    // message files. Permissions are set after mkpath because mkpath's modes follow the process
    // umask.
    for (const char* folder : { "inbox", "spool" }) {
        QDir().mkpath(path(QString::fromLatin1(folder)));
        QFile::setPermissions(path(QString::fromLatin1(folder)), QFileDevice::Permissions(0x7777));
    }

    // The sender's Samba configuration: broadcast look-ups on the
    // namespace's interface only, and its caches in the test's folder.
    QDir().mkpath(path(QStringLiteral("client-etc")));
    const QByteArray client = "[global]\n"
                              "  workgroup = LVTEST\n"
                              "  netbios name = LVSEND\n"
                              "  interfaces = "
        + kInterface.toLatin1()
        + "\n"
          "  bind interfaces only = yes\n"
          "  name resolve order = bcast\n"
        + ownFolders(path(QStringLiteral("client")));
    // An lmhosts is written beside smb.conf so that the sender's /etc/samba holds an empty one.
    if (!writeFile(path(QStringLiteral("client-etc/smb.conf")), client)
        || !writeFile(path(QStringLiteral("client-etc/lmhosts")), {}))
        return QStringLiteral("cannot write the client configuration");

    // nmbd runs with the refusing configuration; what it needs from it is the name registration,
    // which already carries the m_alias set above.
    if (const QString failed = startDaemon(m_nmbd, QStringLiteral("nmbd"), writeServerConfig(false)); !failed.isEmpty())
        return failed;
    // nmbd answers once it has registered its names on the interface.
    const QString nmblookup = program(QStringLiteral("nmblookup"));
    // nmblookup is pointed at the client configuration with -s, so the lookups run without
    // /etc/samba bound over.
    const std::vector<QByteArray> query
        = { "-s", QFile::encodeName(path(QStringLiteral("client-etc/smb.conf"))), alias.toUtf8() + "#03" };
    // Up to 80 tries 250 ms apart, about 20 seconds plus the lookups' own time, with each lookup
    // bounded at 10 seconds.
    for (int attempt = 0; attempt < 80; ++attempt) {
        bool found = false;
        // A lookup that exits with 0 counts as an answer; a failure to enter the namespace ends
        // start at once.
        const QString failed = inNamespace([&] { found = os::RunBounded(nmblookup, query, {}, 10s).exitCode == 0; }, false);
        if (!failed.isEmpty())
            return failed;
        if (found)
            return {};
        QThread::msleep(250);
    }
    return QStringLiteral("nmbd did not answer for %1").arg(alias);
}

// The two variants go to separate files, and the path is returned for startDaemon whatever became
// of the write.
QString SambaNamespace::writeServerConfig(bool acceptMessages)
{
    const QString file = path(acceptMessages ? QStringLiteral("server-accepting.conf") : QStringLiteral("server-refusing.conf"));
    QByteArray text = "[global]\n"
                      "  netbios name = "
        + kReceiverName.toLatin1()
        + "\n"
          "  netbios aliases = "
        + m_alias.toUtf8()
        + "\n"
          "  workgroup = LVTEST\n"
          "  server role = standalone server\n"
          "  interfaces = "
        + kInterface.toLatin1()
        + "\n"
          "  bind interfaces only = yes\n"
          "  smb ports = 139\n"
          "  server min protocol = NT1\n"
          "  dos charset = CP850\n"
          "  load printers = no\n"
          "  printcap name = /dev/null\n"
          "  disable spoolss = yes\n"
        + ownFolders(path(QStringLiteral("server")));
    // Only the accepting variant gets a message command: smbd replaces %s with the spooled message
    // file, which mv then moves into inbox.
    if (acceptMessages)
        text += "  message command = /bin/mv %s " + QFile::encodeName(path(QStringLiteral("inbox"))) + "/\n";
    writeFile(file, text);
    return file;
}

// argv and the environment point into arguments and tmpdir, which are built before entering the
// namespace and outlive the spawn. On success pid holds the daemon; on a spawn error it is reset
// to 0 so that stop ignores it.
QString SambaNamespace::startDaemon(pid_t& pid, const QString& name, const QString& config)
{
    const QByteArray daemon = QFile::encodeName(program(name));
    const QByteArray configFile = QFile::encodeName(config);
    const QByteArray logFile = QFile::encodeName(path(name + QStringLiteral(".out")));
    // -F keeps the daemon in the foreground in a process group of its own;
    // it stops the helpers it forked when it ends.
    std::vector<QByteArray> arguments = { daemon, "-F", "--debug-stdout", "-d1", "-s", configFile };
    // argv holds pointers into the buffers of arguments, so arguments must not change after this
    // loop.
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // smbd writes each message into a file in TMPDIR before the message
    // command moves it.
    QByteArray tmpdir = "TMPDIR=" + QFile::encodeName(path(QStringLiteral("spool")));
    std::vector<char*> environment;
    // TMPDIR is dropped from the inherited environment and added back with the spool folder, so
    // the daemon sees exactly one.
    for (char** variable = environ; *variable; ++variable)
        if (qstrncmp(*variable, "TMPDIR=", 7) != 0)
            environment.push_back(*variable);
    environment.push_back(tmpdir.data());
    environment.push_back(nullptr);

    int spawned = -1;
    const QString failed = inNamespace(
        [&] {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            // Standard input is /dev/null, and standard output and error both append to
            // <name>.out, which log reads back.
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
            // posix_spawn returns an error number rather than setting errno, with 0 meaning
            // started; the child inherits this thread's network and mount namespaces.
            spawned = ::posix_spawn(&pid, daemon.constData(), &actions, nullptr, argv.data(), environment.data());
            posix_spawn_file_actions_destroy(&actions);
        },
        false);
    if (!failed.isEmpty())
        return failed;
    if (spawned != 0) {
        pid = 0;
        return QStringLiteral("%1 did not start").arg(name);
    }
    return {};
}

// Any running smbd is stopped first, so a second call switches between accepting and refusing.
// Readiness means a successful connect to port 139 on kAddress from inside the namespace.
QString SambaNamespace::startReceiver(bool acceptMessages)
{
    stop(m_smbd);
    if (const QString failed = startDaemon(m_smbd, QStringLiteral("smbd"), writeServerConfig(acceptMessages)); !failed.isEmpty())
        return failed;
    for (int attempt = 0; attempt < 80; ++attempt) {
        bool ready = false;
        if (const QString failed = inNamespace([&] { ready = listening(kAddress, 139); }, false); !failed.isEmpty())
            return failed;
        if (ready)
            return {};
        // If smbd has already exited, it is reaped here and the wait stops early with the same
        // failure text.
        if (::waitpid(m_smbd, nullptr, WNOHANG) == m_smbd) {
            m_smbd = 0;
            break;
        }
        QThread::msleep(250);
    }
    return QStringLiteral("smbd did not listen on port 139");
}

// Sends SIGTERM and polls up to 100 times every 100 ms, about ten seconds, before SIGKILL and a
// blocking wait. Any positive pid ends as 0.
void SambaNamespace::stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = 0;
            return;
        }
        QThread::msleep(100);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = 0;
}

// The only inNamespace call that binds the client configuration over /etc/samba.
QString SambaNamespace::runAsSender(const std::function<void()>& send)
{
    return inNamespace(send, true);
}

// QDir::Time sorts newest first and Reversed turns that around, so the oldest message comes first;
// files that cannot be opened are skipped.
QStringList SambaNamespace::inbox() const
{
    QDir folder(path(QStringLiteral("inbox")));
    QStringList messages;
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Time | QDir::Reversed)) {
        QFile message(file.filePath());
        if (message.open(QIODevice::ReadOnly))
            messages << QString::fromUtf8(message.readAll());
    }
    return messages;
}

// 40 polls 250 ms apart; true as soon as at least count messages are present.
bool SambaNamespace::waitForInbox(int count) const
{
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (inbox().size() >= count)
            return true;
        QThread::msleep(250);
    }
    return false;
}

// Keeps only the last 4000 bytes of each daemon's output and skips a file that is missing.
QString SambaNamespace::log() const
{
    QString text;
    for (const char* name : { "nmbd.out", "smbd.out" }) {
        QFile file(path(QString::fromLatin1(name)));
        if (file.open(QIODevice::ReadOnly))
            text += QStringLiteral("--- %1\n").arg(QString::fromLatin1(name)) + QString::fromUtf8(file.readAll().right(4000));
    }
    return text;
}

} // namespace testsupport
