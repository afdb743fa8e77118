/*
 * Drives a list view only through SendMessageA, as the program does: it fits columns to their
 * widest cell text and turns on full-row selection.
 */
#include "platform/ListViewHelpers.h"

namespace platform {

void LV_AutoSizeColumn(ListView& LV, int Column)
{
    if (Column == 0) {
        const int count = LV.ColumnHeaders().Count();
        for (int position = 1; position <= count; ++position)
            SendMessageA(LV.hWnd(), LVM_SETCOLUMNWIDTH, position - 1, LVSCW_AUTOSIZE);
    } else {
        SendMessageA(LV.hWnd(), LVM_SETCOLUMNWIDTH, Column - 1, LVSCW_AUTOSIZE);
    }
    LV.Refresh();
}

void SetFullRowSelect(ListView& LV)
{
    const intptr_t style = SendMessageA(LV.hWnd(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    if (style & LVS_EX_FULLROWSELECT)
        return;
    // A mask of that one bit leaves every other extended style as it was.
    SendMessageA(LV.hWnd(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, -1);
}

} // namespace platform
