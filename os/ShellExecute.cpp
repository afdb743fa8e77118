#include "os/ShellExecute.h"

#include "os/Process.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace os {
namespace {

std::function<void(const ShellRequest&)>& watcher()
{
    static std::function<void(const ShellRequest&)> current;
    return current;
}

// A scheme of two letters or more, so that a drive-like "C:" is no address.
bool isAddress(const QString& text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(text).hasMatch();
}

} // namespace

HINSTANCE ShellExecuteA(HWND hwnd, const QString& lpOperation, const QString& lpFile, const QString& lpParameters,
    const QString& lpDirectory, int nShowCmd)
{
    if (watcher())
        watcher()({ hwnd, lpOperation, lpFile, lpParameters, lpDirectory, nShowCmd });

    if (!lpOperation.isEmpty() && lpOperation.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
        return SE_ERR_NOASSOC;

    QString target;
    if (isAddress(lpFile)) {
        target = lpFile;
    } else {
        // An absolute path also keeps a name beginning with "-" from being
        // read as an option by the opener.
        const QFileInfo file(QDir(lpDirectory.isEmpty() ? QDir::currentPath() : lpDirectory), lpFile);
        if (lpFile.isEmpty() || !file.exists())
            return SE_ERR_FNF;
        target = file.absoluteFilePath();
    }
    if (StartProgram(QStringLiteral("xdg-open"), { target }, nShowCmd) == 0)
        return SE_ERR_NOASSOC;
    return SHELL_EXECUTE_DONE;
}

void SetShellRequestWatcher(std::function<void(const ShellRequest&)> watcher_)
{
    watcher() = std::move(watcher_);
}

} // namespace os
