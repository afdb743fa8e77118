// The visible user list's events and the search boxes.
#include "app/Form1.h"

#include "app/Twips.h"
#include "platform/ListViewHelpers.h"

#include <QCursor>
#include <QMenu>

namespace app {

void Form1::LV_AutoSizeColumn(platform::ListView& LV, int Column)
{
    platform::LV_AutoSizeColumn(LV, Column);
}

void Form1::ListView2_ColumnClick(int column)
{
    const int previousKey = ListView2->SortKey();
    ListView2->SetSortKey(column - 1);
    if (ListView2->SortKey() == previousKey)
        ListView2->SetSortOrder(
            ListView2->SortOrder() == platform::lvwAscending ? platform::lvwDescending : platform::lvwAscending);
    ListView2->SetSorted(true);
}

void Form1::ListView2_MouseUp(int Button, int /*Shift*/, int /*x*/, int /*y*/)
{
    SetWidth(TraceClosedWidth);
    if (Button == platform::vbRightButton)
        mnuTools->exec(QCursor::pos());
}

void Form1::Text1_KeyUp(int /*KeyCode*/, int /*Shift*/) { }

void Form1::Text2_KeyUp(int /*KeyCode*/, int /*Shift*/) { }

void Form1::Text3_KeyUp(int /*KeyCode*/, int /*Shift*/) { }

} // namespace app
