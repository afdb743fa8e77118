// The visible user list's events and the search boxes.
#include "app/Form1.h"

#include "app/Twips.h"
#include "platform/ListViewHelpers.h"
#include "userlist/DumpReader.h"
#include "userlist/Search.h"

#include <QCursor>
#include <QLineEdit>
#include <QMenu>

namespace app {
namespace {

// The search of one box: the visible list becomes the master rows whose
// field begins with the box text, sorted as the list was last sorted.
void search(Form1& form, QLineEdit* box, int column, QLineEdit* other, QLineEdit* another)
{
    form.SetWidth(TraceClosedWidth);
    other->setText(QString());
    another->setText(QString());
    const std::vector<int> rows = userlist::MatchingRows(form.ListView1->rows(), column, box->text());
    form.ListView2->rows().copyRows(form.ListView1->rows(), rows);
    form.ListView2->SetSorted(true);
    form.LV_AutoSizeColumn(*form.ListView2);
}

} // namespace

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

void Form1::Text1_KeyUp(int /*KeyCode*/, int /*Shift*/)
{
    search(*this, Text1, userlist::kUsernameColumn, Text2, Text3);
}

void Form1::Text2_KeyUp(int /*KeyCode*/, int /*Shift*/)
{
    search(*this, Text2, userlist::kWorkstationColumn, Text1, Text3);
}

void Form1::Text3_KeyUp(int /*KeyCode*/, int /*Shift*/)
{
    search(*this, Text3, userlist::kIPAddressColumn, Text1, Text2);
}

} // namespace app
