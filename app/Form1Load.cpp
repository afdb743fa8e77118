// The load of the user list and the dump run it starts with.
#include "app/Form1.h"

#include "app/Twips.h"

#include <QLabel>

namespace app {

void Form1::LoadEntries()
{
    SetWidth(TraceClosedWidth);
    Label4->setText(QStringLiteral("Initialising"));
    show();
    repaint();
}

} // namespace app
