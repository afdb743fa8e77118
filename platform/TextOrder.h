#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace platform {

// The lists' alphabetical order: texts compared without regard to case
// (Unicode case folding, character by character), and texts that differ
// only in case by their characters' codes, so no two different texts are
// equal and the order of a sort never depends on the order before it.
int compareTexts(QStringView a, QStringView b);

// Numbers texts by that order: equal texts get the same group, a text later
// in the order a higher group. groupCount receives the number of groups.
std::vector<int32_t> TextGroups(const std::vector<QStringView>& texts, int& groupCount);

} // namespace platform
