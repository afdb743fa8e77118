#pragma once

#include <QByteArray>
#include <QImage>

namespace testsupport {

// The picture of an X window dump (the file format of xwd) in true colour
// with 24 or 32 bits per pixel, as the X server gave it; a null image for
// anything else.
QImage ReadXwd(const QByteArray& dump);

} // namespace testsupport
