/*
 * Keeps a list's rows and columns and tells attached views of changes. Appends only grow the rows
 * and queue one zero-delay flush, which announces every row past m_announced in one batch. Insert,
 * remove, addColumn and sortBy flush first, so the views know every row before a change that moves
 * rows. rowCount and data see only announced rows, so a view never reads a row it was not told of.
 */
#include "platform/ListViewModel.h"

#include <QTimer>

#include <algorithm>
#include <numeric>

namespace platform {

ListViewModel::ListViewModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int ListViewModel::append(const QString& text)
{
    Row row;
    row.cells[0] = text;
    m_rows.push_back(std::move(row));
    schedule();
    return count() - 1;
}

int ListViewModel::insert(int row, const QString& text)
{
    // Announced first, so pending appends are known to the views before the new row shifts them,
    // and m_announced stays equal to the count afterwards.
    flush();
    row = std::clamp(row, 0, count());
    beginInsertRows({}, row, row);
    Row r;
    r.cells[0] = text;
    m_rows.insert(m_rows.begin() + row, std::move(r));
    ++m_announced;
    endInsertRows();
    return row;
}

void ListViewModel::remove(int row)
{
    flush();
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    --m_announced;
    endRemoveRows();
}

void ListViewModel::clearRows()
{
    beginResetModel();
    m_rows.clear();
    m_announced = 0;
    endResetModel();
}

void ListViewModel::setCell(int row, int column, const QString& text)
{
    m_rows[static_cast<size_t>(row)].cells[static_cast<size_t>(column)] = text;
    // Rows not yet announced need no notice; the flush that announces them shows the new text.
    if (row < m_announced) {
        const QModelIndex at = index(row, column);
        emit dataChanged(at, at, { Qt::DisplayRole });
    }
}

void ListViewModel::addColumn(const QString& caption)
{
    flush();
    const int at = columnTotal();
    beginInsertColumns({}, at, at);
    m_columns.push_back({ caption });
    endInsertColumns();
}

void ListViewModel::clearColumns()
{
    beginResetModel();
    m_columns.clear();
    endResetModel();
}

int ListViewModel::compareTexts(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    // Case is folded first and decides only ties: "Apple" sorts before "banana", and "B" against
    // "b" falls back to the case-sensitive order, putting "B" first.
    return folded != 0 ? folded : a.compare(b, Qt::CaseSensitive);
}

void ListViewModel::sortBy(int column, bool descending)
{
    // A column past the cells a row holds leaves the order as it is.
    if (column < 0 || column >= kMaxCells)
        return;
    flush();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const auto c = static_cast<size_t>(column);
    std::stable_sort(m_rows.begin(), m_rows.end(), [c, descending](const Row& x, const Row& y) {
        const int order = compareTexts(x.cells[c], y.cells[c]);
        return descending ? order > 0 : order < 0;
    });
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListViewModel::schedule()
{
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    QTimer::singleShot(0, this, &ListViewModel::flush);
}

void ListViewModel::flush()
{
    // Clearing the flag first lets an append after this call queue a new flush.
    m_flushQueued = false;
    if (m_announced >= count())
        return;
    beginInsertRows({}, m_announced, count() - 1);
    m_announced = count();
    endInsertRows();
}

int ListViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_announced;
}

int ListViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnTotal();
}

QVariant ListViewModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_announced || index.column() >= kMaxCells)
        return {};
    return cell(index.row(), index.column());
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnTotal())
        return {};
    return caption(section);
}

} // namespace platform
