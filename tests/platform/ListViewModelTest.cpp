/*
 * Checks ListViewModel: that each sortBy is a stable sort of the rows' present order, both in a
 * model that holds rows and in one filled by copyRows from a master; that copies keep their rows
 * when the master changes and vice versa, including copies of copies; that removeMarked drops
 * marked rows in order; and that widestText measures only the rows a model shows. Expected orders
 * are built with std::stable_sort and compareTexts, the same comparison the model is expected to
 * use.
 */
#include "platform/ListViewModel.h"
#include "app/Fonts.h"
#include "platform/TextMeasure.h"
#include "platform/TextOrder.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace platform {
namespace {

using Texts = std::array<QString, 3>;

// append gives the new row's index, which is where cells 1 and 2 of that row are set.
void fill(ListViewModel& model, const std::vector<Texts>& rows)
{
    for (const Texts& row : rows) {
        const int at = model.append(row[0]);
        model.setCell(at, 1, row[1]);
        model.setCell(at, 2, row[2]);
    }
}

std::vector<Texts> rowsOf(const ListViewModel& model)
{
    std::vector<Texts> rows;
    for (int row = 0; row < model.count(); ++row)
        rows.push_back({ model.cell(row, 0), model.cell(row, 1), model.cell(row, 2) });
    return rows;
}

// Twelve names drawn for 300 rows force many ties, including case variants, an empty text,
// addresses and accented letters, so stability shows; the third cell is the row number, which
// makes every row distinct.
std::vector<Texts> randomRows(std::mt19937& random, int count)
{
    const std::vector<QString> names { "ann", "ANN", "Ann", "bob", "BOB", "", "carl", "10.0.0.9", "10.0.0.10", "\u00e9mile",
        "\u00c9MILE", "zed" };
    std::vector<Texts> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({ names[random() % names.size()], names[random() % names.size()], QString::number(i) });
    return rows;
}

// What a sort must give: the stable sort of the rows as they stand.
std::vector<Texts> stableSorted(std::vector<Texts> rows, int column, bool descending)
{
    // Rows that compare equal keep their order in both directions, since descending only flips the
    // comparison and never reorders ties.
    std::stable_sort(rows.begin(), rows.end(), [&](const Texts& a, const Texts& b) {
        const int c = compareTexts(a[static_cast<size_t>(column)], b[static_cast<size_t>(column)]);
        return descending ? c > 0 : c < 0;
    });
    return rows;
}

struct SortStep {
    int column;
    bool descending;
};

// Sorts by a series of columns, one after the other, in a list that holds
// its rows and in one that shows rows of a master list; both must come out
// as stable sorts of their rows as they stood before each step.
TEST(ListViewModelSort, EachSortIsStableOverThePresentOrderHeldOrShown)
{
    // A fixed seed gives the same rows on every run.
    std::mt19937 random(3);
    const std::vector<SortStep> steps { { 0, false }, { 1, false }, { 1, true }, { 0, true }, { 2, false }, { 0, false } };
    ListViewModel held;
    ListViewModel master;
    ListViewModel shown;
    const std::vector<Texts> rows = randomRows(random, 300);
    fill(held, rows);
    fill(master, rows);
    master.sortBy(0, false);
    std::vector<int> subset;
    // Takes master rows 0, 2, 4 and so on (150 of 300), in the order master has after its own
    // sort, so the shown order differs from the held one.
    for (int row = 0; row < master.count(); row += 2)
        subset.push_back(row);
    shown.copyRows(master, subset);

    std::vector<Texts> expectedHeld = rows;
    std::vector<Texts> expectedShown = rowsOf(shown);
    for (const SortStep& step : steps) {
        held.sortBy(step.column, step.descending);
        shown.sortBy(step.column, step.descending);
        // Each expected order builds on the previous step's result, so ties must keep the order
        // the last sort left.
        expectedHeld = stableSorted(expectedHeld, step.column, step.descending);
        expectedShown = stableSorted(expectedShown, step.column, step.descending);
        ASSERT_EQ(rowsOf(held), expectedHeld) << "column " << step.column;
        ASSERT_EQ(rowsOf(shown), expectedShown) << "column " << step.column;
    }
}

TEST(ListViewModelCopies, StayAsTheyWereWhenTheMasterChanges)
{
    ListViewModel master;
    fill(master, { { "ANN", "PC1", "10.0.0.1" }, { "BOB", "PC2", "10.0.0.2" } });
    ListViewModel shown;
    // Rows are copied in the order given: master row 1 first, then row 0.
    shown.copyRows(master, { 1, 0 });
    master.setCell(0, 1, "CHANGED");
    master.append("NEW");
    master.sortBy(0, true);
    // Editing, appending to and re-sorting the master leave the copy's texts and order as they
    // were at copy time.
    EXPECT_EQ(rowsOf(shown), (std::vector<Texts> { { "BOB", "PC2", "10.0.0.2" }, { "ANN", "PC1", "10.0.0.1" } }));
    // Clearing the master does not empty the copy.
    master.clearRows();
    EXPECT_EQ(shown.count(), 2);
    EXPECT_EQ(shown.cell(1, 0), "ANN");
}

TEST(ListViewModelCopies, ChangingACopyLeavesTheMasterAlone)
{
    ListViewModel master;
    fill(master, { { "ANN", "PC1", "10.0.0.1" }, { "BOB", "PC2", "10.0.0.2" } });
    ListViewModel shown;
    shown.copyRows(master, { 0, 1 });
    shown.setCell(0, 1, "OTHER");
    shown.remove(1);
    shown.append("CARL");
    // The appended row has empty texts in the other two cells.
    EXPECT_EQ(rowsOf(shown), (std::vector<Texts> { { "ANN", "OTHER", "10.0.0.1" }, { "CARL", "", "" } }));
    EXPECT_EQ(rowsOf(master), (std::vector<Texts> { { "ANN", "PC1", "10.0.0.1" }, { "BOB", "PC2", "10.0.0.2" } }));
    // A copy sorted after its change sorts by its own texts.
    shown.sortBy(1, false);
    // Ascending on column 1 puts the empty text before OTHER.
    EXPECT_EQ(shown.cell(0, 1), "");
}

TEST(ListViewModelCopies, OfCopiesShowTheMastersRows)
{
    ListViewModel master;
    fill(master, { { "A", "", "1" }, { "B", "", "2" }, { "C", "", "3" } });
    ListViewModel shown;
    shown.copyRows(master, { 2, 0 });
    ListViewModel again;
    // shown holds C then A, so row 1 of that copy is A.
    again.copyRows(shown, { 1 });
    EXPECT_EQ(again.cell(0, 0), "A");
}

TEST(ListViewModelRemoval, RemovesEveryMarkedRowKeepingTheOrder)
{
    ListViewModel held;
    fill(held, { { "A", "", "" }, { "B", "", "" }, { "C", "", "" }, { "D", "", "" } });
    // Rows with a nonzero mark go: B and D.
    held.removeMarked({ 0, 1, 0, 1 });
    EXPECT_EQ(rowsOf(held), (std::vector<Texts> { { "A", "", "" }, { "C", "", "" } }));
    ListViewModel shown;
    shown.copyRows(held, { 1, 0 });
    // shown holds C then A; marking its first row removes C.
    shown.removeMarked({ 1, 0 });
    EXPECT_EQ(rowsOf(shown), (std::vector<Texts> { { "A", "", "" } }));
}

TEST(ListViewModelWidths, WidestTextOfTheRowsShownOnly)
{
    TextMeasure measure(app::CaptionFont(8.25));
    const QFontMetrics metrics(measure.font());
    ListViewModel master;
    fill(master, { { "W", "", "10.0.0.1" }, { "WWWWWWWWWWWW", "x", "1" }, { "ii", "", "" } });
    EXPECT_EQ(master.widestText(0, measure), metrics.horizontalAdvance("WWWWWWWWWWWW"));
    ListViewModel shown;
    shown.copyRows(master, { 0, 2 });
    // Only W and ii are shown, so the twelve-letter text in the master does not count.
    EXPECT_EQ(shown.widestText(0, measure), metrics.horizontalAdvance("W"));
    EXPECT_EQ(shown.widestText(1, measure), 0);
    // Copying an empty list leaves the model with no rows, so any column measures 0.
    shown.copyRows(master, {});
    EXPECT_EQ(shown.widestText(2, measure), 0);
}

} // namespace
} // namespace platform
