/*
 * Gives each test a temporary folder with temp, config and tmp subfolders, and points TEMP,
 * XDG_CONFIG_HOME and TMPDIR at them through ScopedEnv entries kept in m_saved, so the variables
 * are restored when that map is destroyed. The Sandbox members only turn a relative path into one
 * below the folder and pass it on to the free helpers, which write, read, search and wait for
 * files by full path. writeFile reports a failed write as a failure of the running test instead of
 * returning an error.
 */
#include "Sandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace testsupport {

Sandbox::Sandbox()
{
    // The QTemporaryDir removes the folder itself when m_dir is destroyed, which happens after the
    // destructor's own recursive removal.
    m_dir.setAutoRemove(true);
    makeFolder(QStringLiteral("temp"));
    makeFolder(QStringLiteral("config"));
    makeFolder(QStringLiteral("tmp"));
    // The variables are set only once their folders exist, so anything reading them finds a real
    // folder.
    setEnv("TEMP", QFile::encodeName(temp()));
    setEnv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
    setEnv("TMPDIR", QFile::encodeName(path(QStringLiteral("tmp"))));
}

Sandbox::~Sandbox()
{
    // The variables are given back as m_saved goes.
    // Leave nothing read-only behind that would keep the folder from going.
    QDir(m_dir.path()).removeRecursively();
}

QString Sandbox::path(const QString& relative) const
{
    // An empty relative path gives the sandbox folder itself; path("config") gives that folder
    // followed by "/config".
    return relative.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char('/') + relative;
}

void Sandbox::setEnv(const char* name, const QByteArray& value)
{
    // try_emplace builds a ScopedEnv only on the first change of a name, so that entry keeps the
    // value from before the sandbox; a later call for the same name only calls set(), e.g. a test
    // setting TEMP again still gets the original TEMP back at the end.
    const auto [saved, added] = m_saved.try_emplace(QByteArray(name), name, value);
    if (!added)
        saved->second.set(value);
}

QString Sandbox::makeFolder(const QString& relative) const
{
    const QString folder = path(relative);
    // mkpath also makes missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(folder);
    return folder;
}

QString Sandbox::writeFile(const QString& relative, const QByteArray& content) const
{
    return testsupport::writeFile(path(relative), content);
}

QString Sandbox::writeScript(const QString& relative, const QByteArray& body) const
{
    return testsupport::writeScript(path(relative), body);
}

QString writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write or a failed flush counts as a failure too; the path is returned either way, so
    // the test goes on and only records the failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size() || !file.flush())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

QString writeScript(const QString& path, const QByteArray& body)
{
    // The shebang line is put before the body, so callers pass only the commands.
    writeFile(path, "#!/bin/sh\n" + body);
    // Mode 0755: only the owner may write, and everyone may read and run the script.
    QFile::setPermissions(path,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing file, an unreadable one and an empty one all give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList hiddenFilesBelow(const QString& folder)
{
    QStringList found;
    // Hidden and System are needed for files starting with a dot to be listed at all.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next();
        // Only the file's own name is tested, not its folders, so a file without a leading dot is
        // not counted even inside a hidden folder.
        if (it.fileName().startsWith(QLatin1Char('.')))
            found << name;
    }
    return found;
}

bool waitForFile(const QString& path, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(path)) {
        // The limit is checked before each 10 ms sleep, so a wait may run up to one step past it.
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(10);
    }
    // Give the writer a moment to finish the file it has just created.
    QThread::msleep(50);
    return true;
}

} // namespace testsupport
