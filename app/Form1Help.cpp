// Help and the About box.
#include "app/Form1.h"

#include "app/Form2.h"
#include "os/Environment.h"
#include "os/Process.h"
#include "os/ShellExecute.h"
#include "platform/ModalBox.h"

namespace app {

void Form1::mnuHelp_Click()
{
    // The name alone: the program's folder, as the request's directory, is
    // where the help file is found. Whatever fails is passed over silently.
    os::ShellExecuteA(static_cast<os::HWND>(winId()), QStringLiteral("open"), QStringLiteral("Lorvane.chm"), QString(),
        os::AppPath(), os::SW_SHOWNORMAL);
}

void Form1::mnuAbout_Click()
{
    // Loaded afresh at every choice; closing it unloads it.
    Form2 about(this);
    platform::ExecModal(about);
}

} // namespace app
