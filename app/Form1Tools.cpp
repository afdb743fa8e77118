// The row and hop commands: ping, trace route, close trace, telnet.
#include "app/Form1.h"

#include "app/Twips.h"

#include <QCursor>
#include <QMenu>

namespace app {

void Form1::mnuPing_Click() { }

void Form1::mnuTrace_Click() { }

void Form1::Command2_Click()
{
    SetWidth(TraceClosedWidth);
}

void Form1::lvwTrace_MouseUp(int Button, int /*Shift*/, int /*x*/, int /*y*/)
{
    if (Button == platform::vbRightButton)
        mnuT->exec(QCursor::pos());
}

void Form1::mnuTelnet_Click() { }

} // namespace app
