#pragma once

#include "app/PictureBox.h"
#include "platform/ListView.h"
#include "platform/WorkFolder.h"

#include <QMainWindow>

#include <cstdint>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace tools {
class EchoService;
class ModTrace;
} // namespace tools

namespace app {

// The main window: the user panel with its search boxes, list, status line,
// gauge and Reload button, and the trace panel beyond its right edge that
// shows when the window is widened. Its procedures are those of both
// subsystems; the work itself lives in userlist/, platform/ and tools/.
class Form1 final : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // Shows the window, loading it first (which runs Form_Load) when it is
    // not loaded yet.
    void Show();

    // Sets the outer width in twips (TraceClosedWidth or TraceOpenWidth); the
    // height never changes. A minimised window takes it when restored.
    void SetWidth(int twips);
    int Width() const; // outer width in twips, as last set

    const QString& TempFolder() const { return m_workFolder.path; }
    bool DumpFinished = false;

    bool NetSendMessage(const QString& RcptToUser, const QString& FromUser, const QString& BodyMessage);
    void LV_AutoSizeColumn(platform::ListView& LV, int Column = 0);
    void cmdShell_Click();

    // Controls and menus, named as in the window's design.
    PictureBox* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    platform::ListView* ListView2 = nullptr;
    QLabel* Label4 = nullptr;
    PictureBox* Picture3 = nullptr;
    PictureBox* Picture4 = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* Label5 = nullptr;
    PictureBox* Picture2 = nullptr;
    platform::ListView* lvwTrace = nullptr;
    QPushButton* Command2 = nullptr;
    platform::ListView* ListView1 = nullptr;

    QAction* mnuConfig = nullptr;
    QMenu* mnuAboutx = nullptr;
    QAction* mnuHelp = nullptr;
    QAction* mnuAbout = nullptr;
    QMenu* mnuTools = nullptr;
    QAction* mnuPing = nullptr;
    QAction* mnuSendMess = nullptr;
    QAction* mnuTrace = nullptr;
    QMenu* mnuT = nullptr;
    QAction* mnuTelnet = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend struct Form1Probe; // tests reach the handlers the way events do

    void Command1_Click();
    void Command2_Click();
    void Form_Load();
    void LoadEntries();
    void ShowDump(); // the load from the reading of the dump on
    void Form_Unload(int16_t& Cancel);
    void ListView2_ColumnClick(int column);
    void ListView2_MouseUp(int Button, int Shift, int x, int y);
    void lvwTrace_MouseUp(int Button, int Shift, int x, int y);
    void mnuAbout_Click();
    void mnuConfig_Click();
    void mnuHelp_Click();
    void mnuPing_Click();
    void mnuSendMess_Click();
    void mnuTelnet_Click();
    void mnuTrace_Click();
    void Text1_KeyUp(int KeyCode, int Shift);
    void Text2_KeyUp(int KeyCode, int Shift);
    void Text3_KeyUp(int KeyCode, int Shift);
    void CheckWinsdmp();
    void DrawGradient(PictureBox& Pic, double Percent);
    void DrawGaugeFrame(PictureBox& Pic);
    void UpdateGauge(PictureBox& Source, PictureBox& Target, double Percent);

    void buildControls();
    void buildMenus();
    void connectEvents();

    // Gives the window the width last set, on the display too; or, while
    // it is minimised, marks it pending.
    void applyWidthUnlessMinimised();
    void applyWidth();
    int m_width = 0; // twips
    bool m_widthPending = false; // set while minimised, not yet applied

    // The route tracer of lvwTrace, made at its first use; a trace under way
    // ends at its next yield when the window closes.
    tools::ModTrace& Trace();
    void EndTrace();
    std::shared_ptr<tools::EchoService> m_echoService;
    std::shared_ptr<tools::ModTrace> m_trace;

    platform::WorkFolder m_workFolder;
    bool m_loaded = false;
    bool m_ended = false;

    // A load runs; it yields to window messages, through which Reload or
    // Configuration could start another on the same lists.
    bool m_loading = false;
    // The window was closed, which ends a running load at its next yield.
    bool m_closed = false;
    class LoadHost; // what a load shows in the window
    friend class LoadHost;
};

} // namespace app
