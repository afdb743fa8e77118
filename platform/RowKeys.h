#pragma once

#include <QFont>
#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class ListViewModel;
class TextMeasure;

// What sorting and fitting need of one state of a list's rows, worked out
// once per column and kept while the rows stay as they are: each row's
// group in the text order of a column, and each cell's text width. A list
// that copies rows from another sorts and fits its copies by these, instead
// of comparing and measuring their texts again.
class RowKeys final {
public:
    explicit RowKeys(const ListViewModel& rows);

    // False once the rows have changed (or are gone): the keys then answer
    // nothing.
    bool current() const;

    // Each row's group in the column's text order (see TextGroups), or null.
    const std::vector<int32_t>* groups(int column);
    int groupCount(int column) const { return m_columns[static_cast<size_t>(column)].groupCount; }

    // Each row's text width in the column in the measure's font, or null.
    const std::vector<int32_t>* widths(int column, TextMeasure& measure);

    // The keys of the same rows after a sort that put row order[i] at place
    // i; what was worked out comes along.
    std::shared_ptr<RowKeys> reordered(const std::vector<int32_t>& order, const ListViewModel& sortedRows) const;

private:
    struct Column {
        bool grouped = false;
        int groupCount = 0;
        std::vector<int32_t> groups;
        bool measured = false;
        std::vector<int32_t> widths;
    };

    QPointer<ListViewModel> m_rows;
    quint64 m_generation = 0;
    std::array<Column, 3> m_columns;
    QFont m_widthFont;
};

} // namespace platform
