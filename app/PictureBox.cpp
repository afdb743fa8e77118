#include "app/PictureBox.h"

#include "platform/OnScreen.h"

#include <QPainter>

namespace app {

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
{
}

void PictureBox::setPicture(const QImage& picture)
{
    SetImage(picture);
    update();
}

void PictureBox::UseAsDrawingSurface(QRgb background)
{
    SetBackColor(background);
    Resize(width(), height());
    update();
}

void PictureBox::Hide()
{
    hide();
}

void PictureBox::Refresh()
{
    // Now, not at the next turn of the event loop: the load that draws the
    // gauge yields to the loop only between its steps.
    platform::PaintOnScreen(*this);
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!Image().isNull())
        painter.drawImage(0, 0, Image());
}

} // namespace app
