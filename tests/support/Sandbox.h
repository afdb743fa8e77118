#pragma once

#include "ScopedEnv.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>

namespace testsupport {

// A private world for one test: TEMP, the configuration folder and the
// temporary folder point into a fresh temporary folder, and every variable
// changed here is restored when the sandbox goes.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    QString path(const QString& relative = {}) const;
    QString temp() const { return path(QStringLiteral("temp")); }

    // Sets (or with a null value unsets) a variable until the sandbox goes.
    void setEnv(const char* name, const QByteArray& value);

    // Makes a folder inside the sandbox and returns its path.
    QString makeFolder(const QString& relative) const;
    // Writes a file inside the sandbox; see writeFile below.
    QString writeFile(const QString& relative, const QByteArray& content) const;
    // Writes an executable shell script inside the sandbox.
    QString writeScript(const QString& relative, const QByteArray& body) const;

private:
    QTemporaryDir m_dir;
    std::map<QByteArray, ScopedEnv> m_saved;
};

// Writes the file whole, making its folder first, and returns its path. A
// file that cannot be written fails the running test.
QString writeFile(const QString& path, const QByteArray& content);
// Writes an executable /bin/sh script with the given body; returns its path.
QString writeScript(const QString& path, const QByteArray& body);
// Reads a whole file; empty when it does not exist.
QByteArray readFile(const QString& path);
// The hidden files anywhere below the folder, as temporary files are.
QStringList hiddenFilesBelow(const QString& folder);
// Polls until the file exists (a started process has written it), at most
// for the given time; true when it appeared.
bool waitForFile(const QString& path, int milliseconds = 5000);

} // namespace testsupport
