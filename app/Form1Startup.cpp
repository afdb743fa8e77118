// Start-up and shutdown of the main window.
#include "app/Form1.h"

#include "app/Twips.h"
#include "os/Dialogs.h"
#include "os/Environment.h"
#include "os/ErrorOutput.h"
#include "os/Process.h"
#include "os/Program.h"
#include "platform/AppTitle.h"
#include "platform/ListViewHelpers.h"

#include <QFile>

namespace app {

void Form1::Form_Load()
{
    CheckWinsdmp();
    if (m_ended)
        return;
    m_workFolder = platform::MakeWorkFolder();
    // Said once, at the start: otherwise the first load's own message, which
    // points at the dump tool, would be all the user learns of it.
    if (!m_workFolder.refusal.isEmpty()) {
        os::WriteErrorLine(m_workFolder.refusal);
        os::MsgBox(m_workFolder.refusal, os::vbOKOnly, platform::kAppTitle);
    }
    platform::SetFullRowSelect(*ListView2);
    platform::SetFullRowSelect(*lvwTrace);
    LoadEntries();
}

void Form1::CheckWinsdmp()
{
    // On Linux the tool's file has no ".exe"; the message keeps the name
    // administrators know it by.
    QFile tool(os::AppPath() + QStringLiteral("/winsdmp"));
    if (tool.open(QIODevice::ReadOnly)) {
        tool.close();
        return;
    }
    const uint32_t pid = os::Shell(QStringLiteral("winsdmp"), os::SW_HIDE);
    if (pid != 0)
        return;
    os::MsgBox(QStringLiteral("'winsdmp.exe' not found, please install the Windows NT Server Resource Kit"), os::vbOKOnly,
        platform::kAppTitle);
    m_ended = true;
    os::End();
}

void Form1::Command1_Click()
{
    LoadEntries();
}

void Form1::Form_Unload(int16_t& /*Cancel*/)
{
    // A folder that is not ours alone was never used, and is not touched;
    // nor is one that has stopped being ours, or been swapped for a link,
    // since the start-up.
    if (platform::IsWorkFolderSafe(m_workFolder))
        platform::DeleteFolder(m_workFolder.path);
}

} // namespace app
