#pragma once

#include "platform/ListViewModel.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace userlist {

// A search box's text as it is compared: every character in upper case by
// the Unicode simple mapping, one character for one, the same for every
// user and every search (no locale's special rules).
QString SearchKey(QStringView boxText);

// True when the field begins with the key: its first key-length characters
// (all of it when shorter) equal the key exactly, case counted. The field is
// compared as it stands; an empty key matches every field.
bool MatchesPrefix(QStringView field, QStringView key);

// The master rows (0-based, in master order) whose text in column begins
// with the box text in upper case.
std::vector<int> MatchingRows(const platform::ListViewModel& master, int column, QStringView boxText);

} // namespace userlist
