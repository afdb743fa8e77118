#pragma once

#include <QString>

namespace os {

// The value of an environment variable, every byte kept (see NativeName);
// the empty text when it is not set.
QString Environ(const QString& name);

// The folder that holds the program's executable file, without a final "/".
QString AppPath();

// Tests run from the build's folder of executables, which holds the real dump
// tool; they point the program's folder elsewhere. An empty text restores it.
void SetAppPathForTesting(const QString& folder);

} // namespace os
