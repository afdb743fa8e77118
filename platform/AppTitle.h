#pragma once

#include <QString>

namespace platform {

// The title of every message box shown without a title of its own.
inline const QString kAppTitle = QStringLiteral("lorvane");

} // namespace platform
