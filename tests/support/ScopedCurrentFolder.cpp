/*
 * Records the current folder, then enters the given one; the destructor goes back to the recorded
 * folder even when entering failed.
 */
#include "ScopedCurrentFolder.h"

#include <QDir>

namespace testsupport {

ScopedCurrentFolder::ScopedCurrentFolder(const QString& folder)
    : m_before(QDir::currentPath())
    , m_entered(QDir::setCurrent(folder))
{
}

ScopedCurrentFolder::~ScopedCurrentFolder()
{
    QDir::setCurrent(m_before);
}

} // namespace testsupport
