// The WINS server setting and the dump run that uses it.
#include "app/Form1.h"

#include "os/Dialogs.h"
#include "platform/Settings.h"
#include "userlist/DumpRunner.h"

namespace app {

void Form1::cmdShell_Click()
{
    // Only a dump that ran says so; the caller cleared the flag before.
    if (userlist::RunDump(m_workFolder))
        DumpFinished = true;
}

void Form1::mnuConfig_Click()
{
    // Through the yields of a running load: no prompt, no load of its own.
    if (m_loading)
        return;
    // The stored server is not offered: the field opens empty every time.
    const QString answer = os::InputBox(QStringLiteral("Please enter WINS Server name or IP Address"), userlist::kPromptTitle);
    platform::WriteRegString(os::HKEY_CURRENT_USER, platform::kSettingKeyForWrite, platform::kWINSServer, answer);
    LoadEntries();
}

} // namespace app
