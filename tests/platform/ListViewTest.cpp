// Column widths of a real list widget fitted to its cells.
#include "platform/ListView.h"
#include "platform/ListViewHelpers.h"

#include <QFont>
#include <QHeaderView>

#include <gtest/gtest.h>

namespace platform {
namespace {

struct HugeCell {
    const char* label;
    QString text;
    int pixelSize; // of the list's font, 0 for the default
    friend void PrintTo(const HugeCell& row, std::ostream* out) { *out << row.label; }
};

class ColumnWidths : public testing::Test {
protected:
    ColumnWidths()
    {
        for (const char* caption : { "Username", "Workstation", "IPAddress" })
            list.ColumnHeaders().Add(QString::fromLatin1(caption), 0);
        list.SetReportView();
        list.resize(400, 300);
    }
    int width(int column) { return list.ColumnHeaders().Width(column); }
    int widest() const { return list.header()->maximumSectionSize(); }

    ListView list;
};

class HugeCellWidths : public ColumnWidths, public testing::WithParamInterface<HugeCell> { };

// A cell too wide for the list to show whole gives its column the widest
// width the list takes; the column never stays hidden for the other rows.
TEST_P(HugeCellWidths, AreTheWidestTheListTakes)
{
    if (GetParam().pixelSize > 0) {
        QFont font = list.font();
        font.setPixelSize(GetParam().pixelSize);
        list.setFont(font);
    }
    ListItem huge = list.ListItems().Add(QStringLiteral("HUGE"));
    huge.SetSubItems(1, QStringLiteral("PC-A"));
    huge.SetSubItems(2, GetParam().text);
    list.ListItems().Add(QStringLiteral("SMALL")).SetSubItems(2, QStringLiteral("10.0.0.1"));
    LV_AutoSizeColumn(list);
    EXPECT_EQ(width(3), widest());
    EXPECT_GT(width(1), 0);
    EXPECT_GT(width(2), 0);
    EXPECT_LT(width(2), list.fontMetrics().horizontalAdvance(QStringLiteral("PC-A PC-A PC-A")));
    list.show();
    list.repaint();
}

INSTANTIATE_TEST_SUITE_P(ListView, HugeCellWidths,
    // Digits are added up from their widths; other characters are measured
    // by the font, which cannot count to a width this large in one go.
    testing::Values(HugeCell { "digits", QString(2 * 1024 * 1024, QLatin1Char('7')), 0 },
        HugeCell { "beyond latin 1", QString(1024 * 1024, QChar(0x4E2D)), 300 }),
    [](const auto& info) { return std::string(info.index == 0 ? "Digits" : "BeyondLatin1"); });

TEST_F(ColumnWidths, GivenBeyondWhatTheListTakesAreClamped)
{
    EXPECT_EQ(SendMessageA(&list, LVM_SETCOLUMNWIDTH, 0, intptr_t(1) << 40), 1);
    EXPECT_EQ(width(1), widest());
    EXPECT_EQ(SendMessageA(&list, LVM_SETCOLUMNWIDTH, 1, widest() + 1), 1);
    EXPECT_EQ(width(2), widest());
    EXPECT_EQ(SendMessageA(&list, LVM_SETCOLUMNWIDTH, 2, 80), 1);
    EXPECT_EQ(width(3), 80);
}

} // namespace
} // namespace platform
