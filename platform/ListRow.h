#pragma once

#include <QString>

#include <array>
#include <vector>

namespace platform {

// One row of a list: the item's own text and two sub-items, which is what
// every list here shows.
struct ListRow {
    static constexpr int kCells = 3;
    std::array<QString, kCells> cells;
};

using ListRows = std::vector<ListRow>;

} // namespace platform
