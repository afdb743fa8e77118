#pragma once

#include "platform/RowKeys.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace platform {

class TextMeasure;

// The rows and columns of one list view. A row holds up to three texts: the
// item's own text and two sub-items, which is what every list here shows.
class ListViewModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kMaxCells = 3;

    struct Row {
        std::array<QString, kMaxCells> cells;
        // The row it was copied from in the list copied (copyRows), while
        // its texts are still that row's; -1 otherwise.
        int origin = -1;
    };
    struct Column {
        QString caption;
    };

    explicit ListViewModel(QObject* parent = nullptr);

    // Rows, 0-based here; the list view speaks 1-based positions.
    int count() const { return static_cast<int>(m_rows.size()); }
    int append(const QString& text);
    int insert(int row, const QString& text);
    void remove(int row);
    void clearRows();
    const QString& cell(int row, int column) const { return m_rows[static_cast<size_t>(row)].cells[static_cast<size_t>(column)]; }
    void setCell(int row, int column, const QString& text);

    // Bulk edits: no view is told of each one. A bulk writer calls
    // announceChanges() once it has written; removeMarked() removes in one
    // pass every row whose mark is set (marks holds one entry per row).
    void setCellQuietly(int row, int column, const QString& text);
    void announceChanges();
    void removeMarked(const std::vector<char>& marks);

    // Replaces every row by copies of the given rows of another list, in
    // the order given, with one notice to the views. The copies are sorted
    // and measured by the other list's keys while they stay unchanged.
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

    // The keys of the rows as they stand; a change of any row makes new.
    std::shared_ptr<RowKeys> keys() const;
    quint64 generation() const { return m_generation; }

    // Tells attached views about rows appended since the last call; appends
    // are announced in batches, since a view told of each one by itself
    // spends far longer on the news than the list spends on the rows.
    void flush();

    // The collation of the list's text order: without regard to case, then
    // by the texts as they stand, so equal texts in other cases stay apart.
    static int compareTexts(const QString& a, const QString& b);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void schedule();
    void changed();
    // The group of each row in a column's order, by the list copied when
    // every row is an unchanged copy, else by the rows' own texts.
    std::vector<int32_t> rowGroups(int column, int& groupCount);

    std::vector<Row> m_rows;
    std::vector<Column> m_columns;
    int m_announced = 0; // rows the views know of
    bool m_flushQueued = false;
    quint64 m_generation = 0;
    mutable std::shared_ptr<RowKeys> m_keys;
    std::shared_ptr<RowKeys> m_originKeys; // of the list the rows were copied from
    bool m_allCopies = false;              // every row an unchanged copy
};

} // namespace platform
