#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <vector>

namespace platform {

// The rows and columns of one list view. A row holds up to three texts: the
// item's own text and two sub-items, which is what every list here shows.
class ListViewModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kMaxCells = 3;

    struct Row {
        std::array<QString, kMaxCells> cells;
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
    // announceChanges() once it has written, removeMarked() removes in one
    // pass every row whose mark is set (marks holds one entry per row).
    void setCellQuietly(int row, int column, const QString& text);
    void announceChanges();
    void removeMarked(const std::vector<char>& marks);

    // Columns.
    int columnTotal() const { return static_cast<int>(m_columns.size()); }
    void addColumn(const QString& caption);
    void clearColumns();
    const QString& caption(int column) const { return m_columns[static_cast<size_t>(column)].caption; }

    // Puts the rows in order of one column's texts, ascending or descending.
    void sortBy(int column, bool descending);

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

    std::vector<Row> m_rows;
    std::vector<Column> m_columns;
    int m_announced = 0; // rows the views know of
    bool m_flushQueued = false;
};

} // namespace platform
