/*
 * Gives tests static entry points into a Form1. Each one forwards to the member of the same name,
 * as that member's event would call it. Others read or write the form's m_echoService, m_ended and
 * m_workFolder fields. Of the key and mouse handlers, only ListView2_MouseUp lets the test choose
 * an argument, the button; the others get zeros.
 */
#pragma once

#include "app/Form1.h"
#include "tools/EchoService.h"

#include <memory>

namespace app {

// Reaches the window's handlers the way their events would.
struct Form1Probe {
    static void Form_Load(Form1& f) { f.Form_Load(); }
    static void LoadEntries(Form1& f) { f.LoadEntries(); }
    static void ShowDump(Form1& f) { f.ShowDump(); }
    static void Text2_KeyUp(Form1& f) { f.Text2_KeyUp(0, 0); }
    static void Text3_KeyUp(Form1& f) { f.Text3_KeyUp(0, 0); }
    static void ListView2_MouseUp(Form1& f, int button) { f.ListView2_MouseUp(button, 0, 0, 0); }
    static void CheckWinsdmp(Form1& f) { f.CheckWinsdmp(); }
    // cancel is passed on by reference, so the test reads back whatever Form_Unload leaves in it.
    static void Form_Unload(Form1& f, int16_t& cancel) { f.Form_Unload(cancel); }
    static void Command1_Click(Form1& f) { f.Command1_Click(); }
    static void Command2_Click(Form1& f) { f.Command2_Click(); }
    static void Text1_KeyUp(Form1& f) { f.Text1_KeyUp(0, 0); }
    static void ListView2_ColumnClick(Form1& f, int column) { f.ListView2_ColumnClick(column); }
    // The picture boxes are passed by reference, so the test can inspect them after the call.
    static void DrawGradient(Form1& f, PictureBox& pic, double percent) { f.DrawGradient(pic, percent); }
    static void UpdateGauge(Form1& f, PictureBox& source, PictureBox& target, double percent)
    {
        f.UpdateGauge(source, target, percent);
    }
    static void mnuConfig_Click(Form1& f) { f.mnuConfig_Click(); }
    static void mnuHelp_Click(Form1& f) { f.mnuHelp_Click(); }
    static void mnuAbout_Click(Form1& f) { f.mnuAbout_Click(); }
    static void mnuPing_Click(Form1& f) { f.mnuPing_Click(); }
    static void mnuTrace_Click(Form1& f) { f.mnuTrace_Click(); }
    static void mnuTelnet_Click(Form1& f) { f.mnuTelnet_Click(); }
    static void mnuSendMess_Click(Form1& f) { f.mnuSendMess_Click(); }
    // The echo service of the window's traces, before its first trace.
    static void setEchoService(Form1& f, std::shared_ptr<tools::EchoService> service) { f.m_echoService = std::move(service); }
    static bool ended(const Form1& f) { return f.m_ended; }
    static const platform::WorkFolder& workFolder(const Form1& f) { return f.m_workFolder; }
    static void setWorkFolder(Form1& f, const platform::WorkFolder& folder) { f.m_workFolder = folder; }
};

} // namespace app
