#pragma once

#include <QFont>

namespace app {

// Loads the fonts the program brings along; call once after the application
// object exists.
void LoadFonts();

// The window's default font, MS Sans Serif 8.25 pt.
QFont DefaultFont();
// The captions' and lists' font, Trebuchet MS at the given size in points.
QFont CaptionFont(double points, bool bold = false);

} // namespace app
