// The load of the user list and the dump run it starts with.
#include "app/Form1.h"

#include "app/GaugeMark.h"
#include "app/Twips.h"
#include "os/Dialogs.h"
#include "platform/OnScreen.h"
#include "userlist/DumpReader.h"
#include "userlist/DumpRunner.h"

#include <QLabel>

namespace app {
namespace {

const QString kLoadTitle = QStringLiteral("Lorvane by Quorvel Software");

const QString kNoDumpMessage = QStringLiteral("No file found, please check the following:\r\n"
                                              "\r\n"
                                              "*Your WINS Server address\r\n"
                                              "*You have the Windows NT Server Resource Kit installed\r\n"
                                              "*The location of the Windows NT Server Resource Kit is\r\n"
                                              "  entered into your path statement");

// Marks a load as running for as long as it is in scope.
class Running final {
public:
    explicit Running(bool& flag)
        : m_flag(flag)
        , m_was(flag)
    {
        m_flag = true;
    }
    ~Running() { m_flag = m_was; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

} // namespace

class Form1::LoadHost final : public userlist::DumpHost {
public:
    explicit LoadHost(Form1& form)
        : m_form(form)
    {
    }

    void StatusText(const QString& text) override { m_form.Label4->setText(text); }

    void Gauge(double percent) override
    {
        const int white = FirstWhiteColumn(m_form.Picture3->width(), percent);
        if (white == m_shownWhite)
            return; // the same picture: a repaint per dump line costs more than the reading
        m_shownWhite = white;
        m_form.UpdateGauge(*m_form.Picture4, *m_form.Picture3, percent);
    }

    bool Yield() override
    {
        platform::DoEvents();
        return !m_form.m_closed;
    }

private:
    Form1& m_form;
    int m_shownWhite = -1; // none shown yet in this load
};

void Form1::LoadEntries()
{
    // A load started through the yields of a running one would clear the
    // lists and rewrite the dump under it.
    if (m_loading)
        return;
    const Running running(m_loading);
    m_closed = false;

    SetWidth(TraceClosedWidth);
    DrawGradient(*Picture4, 100);
    ListView1->ListItems().Clear();
    ListView1->ColumnHeaders().Clear();
    ListView2->ListItems().Clear();
    ListView2->ColumnHeaders().Clear();
    Label4->setText(QStringLiteral("Initialising"));
    for (platform::ListView* list : { ListView1, ListView2 }) {
        for (const char* caption : { "Username", "Workstation", "IPAddress" })
            list->ColumnHeaders().Add(QString::fromLatin1(caption), 0);
        list->SetReportView();
    }
    // On the screen before the dump run blocks the window for its whole
    // length: with the status and the gauge, not a black or stale window.
    platform::ShowOnScreen(*this);

    DumpFinished = false;
    cmdShell_Click();
    platform::PaintOnScreen(*this);
    ShowDump();
}

void Form1::ShowDump()
{
    const Running running(m_loading);
    LoadHost host(*this);
    const bool built = DumpFinished && userlist::ReadDumpEntries(m_workFolder, userlist::kDumpFileName, ListView1->rows(), host);
    if (m_closed)
        return; // closed meanwhile: nothing more to show
    if (!built) {
        os::MsgBox(kNoDumpMessage, os::vbOKOnly | os::vbCritical, kLoadTitle);
        Label4->setText(QStringLiteral("Error"));
        return;
    }

    ListView1->SetSorted(true);
    // Every search sorts its copies by these, so they are worked out once
    // per load instead of at every key release.
    ListView1->rows().prepareSortKeys();
    LV_AutoSizeColumn(*ListView1);
    Label4->setText(QStringLiteral("Ready"));
    host.Gauge(0);
    platform::PaintOnScreen(*this);
    Text1_KeyUp(0, 0);
    Label5->setText(QString::number(ListView1->ListItems().Count()) + QStringLiteral(" entries"));
}

} // namespace app
