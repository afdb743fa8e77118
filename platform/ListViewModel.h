#pragma once

#include "platform/ListRow.h"
#include "platform/RowKeys.h"

#include <QAbstractTableModel>
#include <QString>

#include <memory>
#include <vector>

namespace platform {

class TextMeasure;

// The rows and columns of one list view. A row holds up to three texts: the
// item's own text and two sub-items, which is what every list here shows.
//
// A list either holds its rows or shows rows of another list (copyRows):
// then it keeps only their places in that list and the other list's rows as
// they stood, which the other list leaves alone (it changes a copy of its
// own). Changing such a row makes the list take copies of its rows first.
class ListViewModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kMaxCells = ListRow::kCells;
    using Row = ListRow;

    struct Column {
        QString caption;
    };

    explicit ListViewModel(QObject* parent = nullptr);

    // Rows, 0-based here; the list view speaks 1-based positions.
    int count() const { return static_cast<int>(m_shown ? m_places.size() : m_rows->size()); }
    int append(const QString& text);
    int insert(int row, const QString& text);
    void remove(int row);
    void clearRows();
    const QString& cell(int row, int column) const
    {
        const auto r = static_cast<size_t>(row);
        return (m_shown ? m_shown->rows()[static_cast<size_t>(m_places[r])] : (*m_rows)[r]).cells[static_cast<size_t>(column)];
    }
    void setCell(int row, int column, const QString& text);

    // Bulk edits: no view is told of each one. A bulk writer calls
    // announceChanges() once it has written; removeMarked() removes in one
    // pass every row whose mark is set (marks holds one entry per row).
    void setCellQuietly(int row, int column, const QString& text);
    void announceChanges();
    void removeMarked(const std::vector<char>& marks);

    // Shows the given rows of another list, in the order given, in place of
    // every row, with one notice to the views. They are sorted and measured
    // by the other list's keys.
    void copyRows(const ListViewModel& source, const std::vector<int>& rows);

    // Columns.
    int columnTotal() const { return static_cast<int>(m_columns.size()); }
    void addColumn(const QString& caption);
    void clearColumns();
    const QString& caption(int column) const { return m_columns[static_cast<size_t>(column)].caption; }

    // Puts the rows in order of one column's texts, ascending or descending;
    // rows with equal texts keep their order.
    void sortBy(int column, bool descending);

    // The width of the widest text in a column, 0 without rows.
    int widestText(int column, TextMeasure& measure);

    // Works out the sort keys of every column now, so that the first sort
    // by a column later does not have to.
    void prepareSortKeys();

    // The keys of the rows the list holds, as they stand.
    std::shared_ptr<RowKeys> keys() const;

    // Tells attached views about rows appended since the last call; appends
    // are announced in batches, since a view told of each one by itself
    // spends far longer on the news than the list spends on the rows.
    void flush();

    // The collation of the list's text order (see TextOrder.h).
    static int compareTexts(const QString& a, const QString& b);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void schedule();
    // The rows, held by this list alone, ready to be changed.
    ListRows& ownRows();

    std::shared_ptr<ListRows> m_rows; // the rows held
    std::shared_ptr<RowKeys> m_shown; // or: another list's rows shown,
    std::vector<int32_t> m_places; // at these places in them
    mutable std::shared_ptr<RowKeys> m_keys; // of the rows held
    std::vector<Column> m_columns;
    int m_announced = 0; // rows the views know of
    bool m_flushQueued = false;
};

} // namespace platform
