#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

#include <functional>
#include <memory>

namespace testsupport {

// A network namespace of the test's own with a WinPopup receiver in it: nmbd
// answering for the receiver's names and smbd taking messages on port 139,
// each with a throwaway configuration and folders of its own. Everything it
// started is stopped, and the namespace deleted, when it goes.
class SambaNamespace final {
public:
    SambaNamespace();
    ~SambaNamespace();
    SambaNamespace(const SambaNamespace&) = delete;
    SambaNamespace& operator=(const SambaNamespace&) = delete;

    // Why the test cannot run here (not root, a tool or namespaces missing),
    // or empty.
    static QString unavailable();

    // Makes the namespace; false when this machine allows none.
    bool create();

    // Sets up the namespace's network and starts nmbd, registered under the
    // receiver's NetBIOS name and the alias given; an empty text on success,
    // else what went wrong.
    QString start(const QString& alias);

    // Starts smbd; without a message command it refuses every message.
    QString startReceiver(bool acceptMessages);

    // Runs the sending side on a thread of its own that lives in the
    // namespace and sees the test's Samba client configuration as
    // /etc/samba, so that the machine's own configuration, caches and
    // network take no part. An empty text when it ran, else why not.
    QString runAsSender(const std::function<void()>& send);

    // The messages that arrived, as the receiver stored them, oldest first.
    QStringList inbox() const;

    // Waits, at most about ten seconds, for the inbox to hold a count of
    // messages.
    bool waitForInbox(int count) const;

    QString log() const;

private:
    QString path(const QString& relative) const;
    QString writeServerConfig(bool acceptMessages);
    bool ip(const QStringList& arguments, QByteArray* output = nullptr) const;
    // Runs on a thread that lives in the namespace and sees the test's own
    // /run/samba (where nmbd keeps a socket whatever it is told), and the
    // test's client configuration as /etc/samba when asked.
    QString inNamespace(const std::function<void()>& work, bool clientConfiguration);
    QString startDaemon(pid_t& pid, const QString& name, const QString& config);
    static void stop(pid_t& pid);

    QString m_name;
    bool m_created = false;
    QTemporaryDir m_dir;
    QString m_alias;
    pid_t m_nmbd = 0;
    pid_t m_smbd = 0;
};

} // namespace testsupport
