#include "platform/ListViewModel.h"

#include "platform/TextMeasure.h"
#include "platform/TextOrder.h"

#include <QTimer>

#include <algorithm>

namespace platform {

ListViewModel::ListViewModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_rows(std::make_shared<ListRows>())
{
}

ListRows& ListViewModel::ownRows()
{
    m_keys.reset();
    if (m_shown) {
        auto copies = std::make_shared<ListRows>();
        copies->reserve(m_places.size());
        for (const int32_t place : m_places)
            copies->push_back(m_shown->rows()[static_cast<size_t>(place)]);
        m_rows = std::move(copies);
        m_shown.reset();
        m_places = {};
    } else if (m_rows.use_count() > 1) {
        // Another list shows these rows as they stand.
        m_rows = std::make_shared<ListRows>(*m_rows);
    }
    return *m_rows;
}

int ListViewModel::append(const QString& text)
{
    Row row;
    row.cells[0] = text;
    ownRows().push_back(std::move(row));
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
    ListRows& rows = ownRows();
    rows.insert(rows.begin() + row, std::move(r));
    ++m_announced;
    endInsertRows();
    return row;
}

void ListViewModel::remove(int row)
{
    flush();
    beginRemoveRows({}, row, row);
    if (m_shown) {
        m_places.erase(m_places.begin() + row);
    } else {
        ListRows& rows = ownRows();
        rows.erase(rows.begin() + row);
    }
    --m_announced;
    endRemoveRows();
}

void ListViewModel::clearRows()
{
    beginResetModel();
    m_rows = std::make_shared<ListRows>();
    m_keys.reset();
    m_shown.reset();
    m_places = {};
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
    ownRows()[static_cast<size_t>(row)].cells[static_cast<size_t>(column)] = text;
}

void ListViewModel::announceChanges()
{
    if (m_announced > 0 && columnTotal() > 0)
        emit dataChanged(index(0, 0), index(m_announced - 1, columnTotal() - 1), { Qt::DisplayRole });
}

void ListViewModel::removeMarked(const std::vector<char>& marks)
{
    beginResetModel();
    const auto marked = [&](size_t row) { return row < marks.size() && marks[row]; };
    if (m_shown) {
        size_t kept = 0;
        for (size_t row = 0; row < m_places.size(); ++row) {
            if (!marked(row))
                m_places[kept++] = m_places[row];
        }
        m_places.resize(kept);
    } else {
        ListRows& rows = ownRows();
        size_t kept = 0;
        for (size_t row = 0; row < rows.size(); ++row) {
            if (marked(row))
                continue;
            if (kept != row)
                rows[kept] = std::move(rows[row]);
            ++kept;
        }
        rows.resize(kept);
    }
    m_announced = count();
    endResetModel();
}

void ListViewModel::copyRows(const ListViewModel& source, const std::vector<int>& rows)
{
    beginResetModel();
    m_shown = source.m_shown ? source.m_shown : source.keys();
    m_places.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        m_places[i] = source.m_shown ? source.m_places[static_cast<size_t>(rows[i])] : rows[i];
    m_rows = std::make_shared<ListRows>();
    m_keys.reset();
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

int ListViewModel::compareTexts(const QString& a, const QString& b)
{
    return platform::compareTexts(QStringView(a), QStringView(b));
}

std::shared_ptr<RowKeys> ListViewModel::keys() const
{
    if (!m_keys)
        m_keys = std::make_shared<RowKeys>(m_rows);
    return m_keys;
}

void ListViewModel::prepareSortKeys()
{
    RowKeys& keys = m_shown ? *m_shown : *this->keys();
    for (int column = 0; column < kMaxCells; ++column)
        keys.groups(column);
}

void ListViewModel::sortBy(int column, bool descending)
{
    if (column < 0 || column >= kMaxCells)
        return;
    flush();
    RowKeys& keys = m_shown ? *m_shown : *this->keys();
    const std::vector<int32_t>& groups = keys.groups(column);
    const int groupCount = keys.groupCount(column);
    const size_t n = static_cast<size_t>(count());
    const auto groupOf = [&](size_t row) {
        const int32_t g = groups[m_shown ? static_cast<size_t>(m_places[row]) : row];
        return static_cast<size_t>(descending ? groupCount - 1 - g : g);
    };

    // A counting sort by group, taking the rows in their present order, is
    // the stable sort by text: equal texts share a group.
    std::vector<int32_t> starts(static_cast<size_t>(groupCount) + 1, 0);
    for (size_t row = 0; row < n; ++row)
        ++starts[groupOf(row) + 1];
    for (size_t g = 1; g < starts.size(); ++g)
        starts[g] += starts[g - 1];
    std::vector<int32_t> order(n); // order[new place] = old row
    std::vector<int32_t> placeOf(n);
    for (size_t row = 0; row < n; ++row) {
        const int32_t place = starts[groupOf(row)]++;
        order[static_cast<size_t>(place)] = static_cast<int32_t>(row);
        placeOf[row] = place;
    }

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    if (m_shown) {
        std::vector<int32_t> places(n);
        for (size_t i = 0; i < n; ++i)
            places[i] = m_places[static_cast<size_t>(order[i])];
        m_places = std::move(places);
    } else {
        // Sorted into new rows, as another list may show the present ones;
        // the keys worked out so far are carried over.
        auto sorted = std::make_shared<ListRows>();
        sorted->reserve(n);
        const bool alone = m_rows.use_count() == 2; // this list and its keys
        for (const int32_t row : order)
            sorted->push_back(alone ? std::move((*m_rows)[static_cast<size_t>(row)]) : (*m_rows)[static_cast<size_t>(row)]);
        const std::shared_ptr<RowKeys> before = this->keys();
        m_rows = std::move(sorted);
        m_keys = before->reordered(order, m_rows);
    }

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
    RowKeys& keys = m_shown ? *m_shown : *this->keys();
    const std::vector<int32_t>& widths = keys.widths(column, measure);
    int widest = 0;
    if (m_shown) {
        for (const int32_t place : m_places)
            widest = std::max(widest, widths[static_cast<size_t>(place)]);
    } else {
        for (const int32_t width : widths)
            widest = std::max(widest, width);
    }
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
