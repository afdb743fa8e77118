/*
 * Builds an upper-case key from the box text one code point at a time, so a surrogate pair maps as
 * one character. MatchingRows then keeps the rows whose cell in the column starts with that key.
 * Only the key is upper-cased; each cell is compared as stored.
 */
#include "userlist/Search.h"

namespace userlist {

QString SearchKey(QStringView boxText)
{
    QString key;
    key.reserve(boxText.size());
    for (qsizetype i = 0; i < boxText.size(); ++i) {
        char32_t character = boxText[i].unicode();
        // A high surrogate with no low surrogate after it is taken on its own as a single unit.
        if (boxText[i].isHighSurrogate() && i + 1 < boxText.size() && boxText[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(boxText[i], boxText[i + 1]);
            ++i;
        }
        const char32_t upper = QChar::toUpper(character);
        // A mapped character beyond U+FFFF has to go back as a surrogate pair.
        if (QChar::requiresSurrogates(upper)) {
            key.append(QChar(QChar::highSurrogate(upper)));
            key.append(QChar(QChar::lowSurrogate(upper)));
        } else {
            key.append(QChar(static_cast<char16_t>(upper)));
        }
    }
    return key;
}

bool MatchesPrefix(QStringView field, QStringView key)
{
    // left returns the whole field when the field is shorter than the key. So field "AB" against
    // key "ABC" compares "AB" with "ABC" and fails.
    return field.left(key.size()) == key;
}

std::vector<int> MatchingRows(const platform::ListViewModel& master, int column, QStringView boxText)
{
    const QString key = SearchKey(boxText);
    std::vector<int> rows;
    const int count = master.count();
    rows.reserve(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row) {
        if (MatchesPrefix(master.cell(row, column), key))
            rows.push_back(row);
    }
    return rows;
}

} // namespace userlist
