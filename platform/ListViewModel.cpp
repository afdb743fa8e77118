#include "platform/ListViewModel.h"

#include "platform/TextMeasure.h"
#include "platform/TextOrder.h"

#include <QTimer>

#include <algorithm>

namespace platform {

ListViewModel::ListViewModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ListViewModel::changed()
{
    ++m_generation;
}

int ListViewModel::append(const QString& text)
{
    Row row;
    row.cells[0] = text;
    m_rows.push_back(std::move(row));
    m_allCopies = false;
    changed();
    schedule();
    return count() - 1;
}

int ListViewModel::insert(int row, const QString& text)
{
    flush();
    row = std::clamp(row, 0, count());
    beginInsertRows({}, row, row);
    Row r;
    r.cells[0] = text;
    m_rows.insert(m_rows.begin() + row, std::move(r));
    m_allCopies = false;
    changed();
    ++m_announced;
    endInsertRows();
    return row;
}

void ListViewModel::remove(int row)
{
    flush();
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    changed();
    --m_announced;
    endRemoveRows();
}

void ListViewModel::clearRows()
{
    beginResetModel();
    m_rows.clear();
    m_originKeys.reset();
    m_allCopies = false;
    changed();
    m_announced = 0;
    endResetModel();
}

void ListViewModel::setCell(int row, int column, const QString& text)
{
    setCellQuietly(row, column, text);
    if (row < m_announced) {
        const QModelIndex at = index(row, column);
        emit dataChanged(at, at, { Qt::DisplayRole });
    }
}

void ListViewModel::setCellQuietly(int row, int column, const QString& text)
{
    Row& r = m_rows[static_cast<size_t>(row)];
    r.cells[static_cast<size_t>(column)] = text;
    if (r.origin >= 0) {
        r.origin = -1;
        m_allCopies = false;
    }
    changed();
}

void ListViewModel::announceChanges()
{
    if (m_announced > 0 && columnTotal() > 0)
        emit dataChanged(index(0, 0), index(m_announced - 1, columnTotal() - 1), {Qt::DisplayRole});
}

void ListViewModel::removeMarked(const std::vector<char>& marks)
{
    beginResetModel();
    size_t kept = 0;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (row < marks.size() && marks[row])
            continue;
        if (kept != row)
            m_rows[kept] = std::move(m_rows[row]);
        ++kept;
    }
    m_rows.resize(kept);
    changed();
    m_announced = count();
    endResetModel();
}

void ListViewModel::copyRows(const ListViewModel& source, const std::vector<int>& rows)
{
    beginResetModel();
    m_originKeys = source.keys();
    std::vector<Row> copies;
    copies.reserve(rows.size());
    for (const int row : rows) {
        Row copy;
        copy.cells = source.m_rows[static_cast<size_t>(row)].cells;
        copy.origin = row;
        copies.push_back(std::move(copy));
    }
    m_rows = std::move(copies);
    m_allCopies = true;
    changed();
    m_announced = count();
    endResetModel();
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

int ListViewModel::compareTexts(const QString& a, const QString& b) { return platform::compareTexts(a, b); }

std::shared_ptr<RowKeys> ListViewModel::keys() const
{
    if (!m_keys || !m_keys->current())
        m_keys = std::make_shared<RowKeys>(*this);
    return m_keys;
}

void ListViewModel::prepareSortKeys()
{
    const std::shared_ptr<RowKeys> own = keys();
    for (int column = 0; column < kMaxCells; ++column)
        own->groups(column);
}

std::vector<int32_t> ListViewModel::rowGroups(int column, int& groupCount)
{
    if (m_allCopies && m_originKeys) {
        if (const std::vector<int32_t>* origin = m_originKeys->groups(column)) {
            groupCount = m_originKeys->groupCount(column);
            std::vector<int32_t> groups(m_rows.size());
            for (size_t row = 0; row < m_rows.size(); ++row)
                groups[row] = (*origin)[static_cast<size_t>(m_rows[row].origin)];
            return groups;
        }
    }
    const std::shared_ptr<RowKeys> own = keys();
    std::vector<int32_t> groups = *own->groups(column);
    groupCount = own->groupCount(column);
    return groups;
}

void ListViewModel::sortBy(int column, bool descending)
{
    if (column < 0 || column >= kMaxCells)
        return;
    flush();
    int groupCount = 0;
    const std::vector<int32_t> groups = rowGroups(column, groupCount);

    // A counting sort by group, taking the rows in their present order, is
    // the stable sort by text: equal texts share a group.
    std::vector<int32_t> starts(static_cast<size_t>(groupCount) + 1, 0);
    for (const int32_t g : groups)
        ++starts[static_cast<size_t>(descending ? groupCount - 1 - g : g) + 1];
    for (size_t g = 1; g < starts.size(); ++g)
        starts[g] += starts[g - 1];
    std::vector<int32_t> order(m_rows.size()); // order[new place] = old row
    std::vector<int32_t> placeOf(m_rows.size());
    for (size_t row = 0; row < m_rows.size(); ++row) {
        const int32_t g = groups[row];
        const int32_t place = starts[static_cast<size_t>(descending ? groupCount - 1 - g : g)]++;
        order[static_cast<size_t>(place)] = static_cast<int32_t>(row);
        placeOf[row] = place;
    }

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const bool keysWereCurrent = m_keys && m_keys->current();
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (const int32_t row : order)
        sorted.push_back(std::move(m_rows[static_cast<size_t>(row)]));
    m_rows = std::move(sorted);
    const std::shared_ptr<RowKeys> before = keysWereCurrent ? m_keys : nullptr;
    changed();
    if (before)
        m_keys = before->reordered(order, *this);

    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& at : persistent)
        moved.append(index(placeOf[static_cast<size_t>(at.row())], at.column()));
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ListViewModel::widestText(int column, TextMeasure& measure)
{
    if (column < 0 || column >= kMaxCells)
        return 0;
    const std::vector<int32_t>* widths = nullptr;
    const bool byOrigin = m_allCopies && m_originKeys && (widths = m_originKeys->widths(column, measure));
    if (!byOrigin)
        widths = keys()->widths(column, measure);
    int widest = 0;
    for (size_t row = 0; row < m_rows.size(); ++row)
        widest = std::max(widest, (*widths)[byOrigin ? static_cast<size_t>(m_rows[row].origin) : row]);
    return widest;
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
