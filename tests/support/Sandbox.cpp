#include "Sandbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace testsupport {

Sandbox::Sandbox()
{
    m_dir.setAutoRemove(true);
    makeFolder(QStringLiteral("temp"));
    makeFolder(QStringLiteral("config"));
    makeFolder(QStringLiteral("tmp"));
    setEnv("TEMP", QFile::encodeName(temp()));
    setEnv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
    setEnv("TMPDIR", QFile::encodeName(path(QStringLiteral("tmp"))));
}

Sandbox::~Sandbox()
{
    for (const auto& [name, saved] : m_saved) {
        if (saved.first)
            qputenv(name.constData(), saved.second);
        else
            qunsetenv(name.constData());
    }
    // Leave nothing read-only behind that would keep the folder from going.
    QDir(m_dir.path()).removeRecursively();
}

QString Sandbox::path(const QString& relative) const
{
    return relative.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char('/') + relative;
}

void Sandbox::setEnv(const char* name, const QByteArray& value)
{
    const QByteArray key(name);
    if (!m_saved.count(key))
        m_saved[key] = { qEnvironmentVariableIsSet(name), qgetenv(name) };
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

QString Sandbox::makeFolder(const QString& relative) const
{
    const QString folder = path(relative);
    QDir().mkpath(folder);
    return folder;
}

QString Sandbox::writeScript(const QString& relative, const QByteArray& body) const
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).path());
    QFile script(file);
    script.open(QIODevice::WriteOnly | QIODevice::Truncate);
    script.write("#!/bin/sh\n" + body);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::ExeOther);
    return file;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool waitForFile(const QString& path, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(path)) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(10);
    }
    // Give the writer a moment to finish the file it has just created.
    QThread::msleep(50);
    return true;
}

} // namespace testsupport
