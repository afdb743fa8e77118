#include "os/PathParts.h"

namespace os {

PathParts SplitPath(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return { slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash), path.sliced(slash + 1) };
}

} // namespace os
