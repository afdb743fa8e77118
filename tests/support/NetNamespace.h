#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// True when this process may build network namespaces: root, with `ip`.
bool CanBuildNamespaces();

// A network namespace of the test's own, removed again when it goes out of
// scope, with its loopback up.
class NetNamespace final {
public:
    explicit NetNamespace(const QString& name);
    ~NetNamespace();
    NetNamespace(const NetNamespace&) = delete;
    NetNamespace& operator=(const NetNamespace&) = delete;

    bool ok() const { return m_ok; }
    const QString& name() const { return m_name; }

    // Runs a command inside the namespace; true when it exits with 0.
    bool Exec(const QStringList& command) const;
    bool Sysctl(const QString& key, const QString& value) const;

private:
    QString m_name;
    bool m_ok = false;
};

// Runs a program to its end; true when it exits with 0.
bool Run(const QString& program, const QStringList& arguments, QString* output = nullptr);

// Moves the calling thread into a named namespace for as long as it lives,
// so that the sockets it opens belong there, and back out afterwards.
class InsideNamespace final {
public:
    explicit InsideNamespace(const QString& name);
    ~InsideNamespace();
    InsideNamespace(const InsideNamespace&) = delete;
    InsideNamespace& operator=(const InsideNamespace&) = delete;

    bool ok() const { return m_ok; }

private:
    int m_home = -1;
    bool m_ok = false;
};

// A unique prefix for the namespaces of one test process.
QString NamespacePrefix();

} // namespace testsupport
