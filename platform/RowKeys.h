#pragma once

#include "platform/ListRow.h"

#include <QFont>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class TextMeasure;

// What sorting and fitting need of one state of a list's rows, worked out
// once per column and kept with those rows, which never change while it
// holds them: each row's group in the text order of a column, and each
// cell's text width. A list that shows rows of another sorts and fits them
// by these keys instead of comparing and measuring their texts again.
class RowKeys final {
public:
    explicit RowKeys(std::shared_ptr<const ListRows> rows);

    const ListRows& rows() const { return *m_rows; }
    const std::shared_ptr<const ListRows>& sharedRows() const { return m_rows; }

    // Each row's group in the column's text order (see TextGroups).
    const std::vector<int32_t>& groups(int column);
    int groupCount(int column);

    // Each row's text width in the column in the measure's font.
    const std::vector<int32_t>& widths(int column, TextMeasure& measure);

    // The keys of sortedRows, the same rows after a sort that put row
    // order[i] at place i; what was worked out comes along.
    std::shared_ptr<RowKeys> reordered(const std::vector<int32_t>& order, std::shared_ptr<const ListRows> sortedRows) const;

private:
    struct Column {
        bool grouped = false;
        int groupCount = 0;
        std::vector<int32_t> groups;
        bool measured = false;
        std::vector<int32_t> widths;
    };

    std::shared_ptr<const ListRows> m_rows;
    std::array<Column, ListRow::kCells> m_columns;
    QFont m_widthFont;
};

} // namespace platform
