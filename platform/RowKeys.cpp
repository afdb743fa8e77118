#include "platform/RowKeys.h"

#include "platform/ListViewModel.h"
#include "platform/TextMeasure.h"
#include "platform/TextOrder.h"

namespace platform {
namespace {

std::vector<int32_t> reorder(const std::vector<int32_t>& values, const std::vector<int32_t>& order)
{
    std::vector<int32_t> out(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        out[i] = values[static_cast<size_t>(order[i])];
    return out;
}

} // namespace

RowKeys::RowKeys(const ListViewModel& rows)
    : m_rows(const_cast<ListViewModel*>(&rows))
    , m_generation(rows.generation())
{
}

bool RowKeys::current() const { return m_rows && m_rows->generation() == m_generation; }

const std::vector<int32_t>* RowKeys::groups(int column)
{
    if (column < 0 || column >= ListViewModel::kMaxCells)
        return nullptr;
    Column& c = m_columns[static_cast<size_t>(column)];
    if (!c.grouped) {
        if (!current())
            return nullptr;
        const ListViewModel& rows = *m_rows;
        c.groups = TextGroups(rows.count(), [&](int row) -> const QString& { return rows.cell(row, column); }, c.groupCount);
        c.grouped = true;
    }
    return &c.groups;
}

const std::vector<int32_t>* RowKeys::widths(int column, TextMeasure& measure)
{
    if (column < 0 || column >= ListViewModel::kMaxCells)
        return nullptr;
    if (!(measure.font() == m_widthFont)) {
        for (Column& c : m_columns) {
            c.measured = false;
            c.widths = {};
        }
        m_widthFont = measure.font();
    }
    Column& c = m_columns[static_cast<size_t>(column)];
    if (!c.measured) {
        if (!current())
            return nullptr;
        const ListViewModel& rows = *m_rows;
        c.widths.resize(static_cast<size_t>(rows.count()));
        for (int row = 0; row < rows.count(); ++row)
            c.widths[static_cast<size_t>(row)] = measure.width(rows.cell(row, column));
        c.measured = true;
    }
    return &c.widths;
}

std::shared_ptr<RowKeys> RowKeys::reordered(const std::vector<int32_t>& order, const ListViewModel& sortedRows) const
{
    auto keys = std::make_shared<RowKeys>(sortedRows);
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
