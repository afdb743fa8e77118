/*
 * Works out a list's keys column by column, only when first asked: groups and widths fill a
 * column's slot on the first call and return the kept vector after that. Widths also hang on the
 * font they were measured in, and a different font drops them all. reordered carries whatever is
 * already worked out over to the sorted rows by permuting each vector, so the sorted keys need no
 * new pass over their texts.
 */
#include "platform/RowKeys.h"

#include "platform/TextMeasure.h"
#include "platform/TextOrder.h"

namespace platform {
namespace {

// Place i takes values[order[i]]: values {5, 7, 9} with order {2, 0, 1} give {9, 5, 7}.
std::vector<int32_t> reorder(const std::vector<int32_t>& values, const std::vector<int32_t>& order)
{
    std::vector<int32_t> out(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        out[i] = values[static_cast<size_t>(order[i])];
    return out;
}

} // namespace

RowKeys::RowKeys(std::shared_ptr<const ListRows> rows)
    : m_rows(std::move(rows))
{
}

const std::vector<int32_t>& RowKeys::groups(int column)
{
    Column& c = m_columns[static_cast<size_t>(column)];
    if (!c.grouped) {
        const auto cell = static_cast<size_t>(column);
        std::vector<QStringView> texts;
        texts.reserve(m_rows->size());
        for (const ListRow& row : *m_rows)
            texts.emplace_back(row.cells[cell]);
        c.groups = TextGroups(texts, c.groupCount);
        c.grouped = true;
    }
    return c.groups;
}

int RowKeys::groupCount(int column)
{
    // Called for its side effect: the first call sets the column's groupCount.
    groups(column);
    return m_columns[static_cast<size_t>(column)].groupCount;
}

const std::vector<int32_t>& RowKeys::widths(int column, TextMeasure& measure)
{
    // Every column's widths belong to m_widthFont, so a new font makes them all stale, not only
    // this column's.
    if (!(measure.font() == m_widthFont)) {
        for (Column& c : m_columns) {
            c.measured = false;
            c.widths = {};
        }
        m_widthFont = measure.font();
    }
    Column& c = m_columns[static_cast<size_t>(column)];
    if (!c.measured) {
        const auto cell = static_cast<size_t>(column);
        c.widths.resize(m_rows->size());
        const ListRows& rows = *m_rows;
        for (size_t row = 0; row < rows.size(); ++row) {
            // The texts lie all over the heap: ask for one a little ahead.
            if (row + 16 < rows.size())
                __builtin_prefetch(rows[row + 16].cells[cell].constData());
            c.widths[row] = measure.width(rows[row].cells[cell]);
        }
        c.measured = true;
    }
    return c.widths;
}

std::shared_ptr<RowKeys> RowKeys::reordered(const std::vector<int32_t>& order, std::shared_ptr<const ListRows> sortedRows) const
{
    auto keys = std::make_shared<RowKeys>(std::move(sortedRows));
    // The font comes along so that the widths copied below stay valid for the same measure.
    keys->m_widthFont = m_widthFont;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const Column& from = m_columns[i];
        Column& to = keys->m_columns[i];
        if (from.grouped) {
            to.grouped = true;
            to.groupCount = from.groupCount;
            to.groups = reorder(from.groups, order);
        }
        if (from.measured) {
            to.measured = true;
            to.widths = reorder(from.widths, order);
        }
    }
    return keys;
}

} // namespace platform
