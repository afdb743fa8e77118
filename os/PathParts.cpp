/*
 * Splits paths at "/": SplitPath into folder and last name, and PendingNames into a stack whose
 * back is the next name to resolve.
 */
#include "os/PathParts.h"

#include <QList>

namespace os {

PathParts SplitPath(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return { slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash), path.sliced(slash + 1) };
}

void PendingNames::push(const QByteArray& path)
{
    QList<QByteArray> names = path.split('/');
    // "a/b/" splits into a, b and an empty last name, which becomes "." so a trailing slash
    // demands a folder.
    if (path.endsWith('/'))
        names.back() = ".";
    for (auto name = names.crbegin(); name != names.crend(); ++name) {
        if (!name->isEmpty())
            m_names.push_back(*name);
    }
}

QByteArray PendingNames::take()
{
    QByteArray name = m_names.back();
    m_names.pop_back();
    return name;
}

} // namespace os
