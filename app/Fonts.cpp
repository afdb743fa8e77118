#include "app/Fonts.h"

#include <QFile>
#include <QFontDatabase>

#include <cmath>

namespace app {
namespace {

QString g_defaultFamily;
QString g_captionFamily;

// The design's sizes are points at 96 dots per inch; fix them in pixels so
// the captions fit their controls on any display.
int pixels(double points)
{
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

QString loadFamily(const QString& file, const QString& fallback)
{
    if (QFile::exists(file)) {
        const int id = QFontDatabase::addApplicationFont(file);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            return families.first();
    }
    return fallback;
}

} // namespace

void LoadFonts()
{
    // Wine's free MS Sans Serif (Debian's fonts-wine) has the design font's
    // metrics. Trebuchet MS has no free twin; Liberation Sans, condensed a
    // little to Trebuchet's narrower advance widths, is the closest sans, and
    // every caption still fits its control in it.
    g_defaultFamily = loadFamily(QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf"), QStringLiteral("Liberation Sans"));
    g_captionFamily = QStringLiteral("Liberation Sans");
}

QFont DefaultFont()
{
    QFont font(g_defaultFamily.isEmpty() ? QStringLiteral("Liberation Sans") : g_defaultFamily);
    font.setPixelSize(pixels(8.25));
    return font;
}

QFont CaptionFont(double points, bool bold)
{
    QFont font(g_captionFamily.isEmpty() ? QStringLiteral("Liberation Sans") : g_captionFamily);
    font.setPixelSize(pixels(points));
    font.setStretch(95);
    font.setBold(bold);
    return font;
}

} // namespace app
