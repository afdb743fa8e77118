// The row and hop commands: ping, trace route, close trace, telnet.
#include "app/Form1.h"

#include "app/Twips.h"
#include "platform/OnScreen.h"
#include "tools/ConsoleLaunch.h"
#include "tools/EchoService.h"
#include "tools/ModTrace.h"

#include <QCursor>
#include <QMenu>

namespace app {

tools::ModTrace& Form1::Trace()
{
    if (!m_trace) {
        if (!m_echoService)
            m_echoService = std::make_shared<tools::SystemEchoService>();
        // The tracer holds lvwTrace and the echo service by reference, both kept alive by the
        // form, and yields to window messages through DoEvents between its steps.
        m_trace = std::make_shared<tools::ModTrace>(*lvwTrace, *m_echoService, [] { platform::DoEvents(); });
    }
    return *m_trace;
}

void Form1::EndTrace()
{
    // Before the first trace there is no tracer, and calling Trace() here would build one only to
    // end it.
    if (m_trace)
        m_trace->EndTrace();
}

void Form1::mnuPing_Click()
{
    const platform::ListItem row = ListView2->SelectedItem();
    if (row.isNull())
        return;
    // SubItems(2) is the row's third column, IPAddress in the headers LoadEntries adds.
    tools::StartPing(row.SubItems(2));
}

void Form1::mnuTrace_Click()
{
    const platform::ListItem row = ListView2->SelectedItem();
    if (row.isNull())
        return;
    // Widened first, so the trace panel beyond the right edge is showing while the trace fills it.
    SetWidth(TraceOpenWidth);
    Trace().RunTrace(row.SubItems(2));
}

void Form1::Command2_Click()
{
    // Narrowing only hides the trace panel; a trace under way keeps running.
    SetWidth(TraceClosedWidth);
}

void Form1::lvwTrace_MouseUp(int Button, int /*Shift*/, int /*x*/, int /*y*/)
{
    if (Button == platform::vbRightButton)
        mnuT->exec(QCursor::pos());
}

void Form1::mnuTelnet_Click()
{
    const platform::ListItem row = lvwTrace->SelectedItem();
    if (row.isNull())
        return;
    // The address comes from the selected row of the trace list, not of the user list.
    tools::StartTelnet(row.SubItems(2));
}

} // namespace app
