#include "platform/TextOrder.h"

#include <algorithm>
#include <string>

namespace platform {
namespace {

// Each text's beginning, folded the way the case-blind compare folds it,
// packed into two numbers whose order is the beginnings' order: most pairs
// of texts are told apart by comparing numbers instead of texts. Sixteen
// characters fit when each folded character fits a byte, as in the Latin-1
// texts of a dump (every NetBIOS name whole); else eight do.
//
// A text of at most sixteen Latin-1 characters is held whole: folded, as
// it stands, and its length, so that any two such texts compare as numbers.
struct SortEntry {
    uint64_t high = 0;
    uint64_t low = 0;
    uint64_t rawHigh = 0; // whole texts only: the text as it stands
    uint64_t rawLow = 0;
    int32_t index = 0;
    int32_t length = 0;
    bool packed = false; // false: surrogates in the beginning; compared whole
    bool whole = false;
};

constexpr qsizetype kWholeLength = 16;
constexpr size_t kAhead = 16;

// Orders two whole texts whose folded beginnings are equal: the shorter
// first (the longer goes on with characters that fold to zero), then by the
// texts as they stand. 0 for equal texts.
int compareWhole(const SortEntry& a, const SortEntry& b)
{
    if (a.length != b.length)
        return a.length < b.length ? -1 : 1;
    if (a.rawHigh != b.rawHigh)
        return a.rawHigh < b.rawHigh ? -1 : 1;
    if (a.rawLow != b.rawLow)
        return a.rawLow < b.rawLow ? -1 : 1;
    return 0;
}

char16_t folded(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= 'A' && u <= 'Z' ? static_cast<char16_t>(u + ('a' - 'A')) : u;
    return c.toCaseFolded().unicode();
}

// The whole text folded into one byte per character; false when a folded
// character does not fit a byte.
bool foldNarrow(QStringView text, std::string& out)
{
    out.resize(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t f = folded(text[i]);
        if (f > 0xFF)
            return false;
        out[static_cast<size_t>(i)] = static_cast<char>(f);
    }
    return true;
}

void packNarrow(const std::string& folded, QStringView text, SortEntry& entry)
{
    for (size_t k = 0; k < 8; ++k) {
        entry.high = (entry.high << 8) | (k < folded.size() ? static_cast<unsigned char>(folded[k]) : 0u);
        entry.low = (entry.low << 8) | (k + 8 < folded.size() ? static_cast<unsigned char>(folded[k + 8]) : 0u);
    }
    entry.packed = true;
    if (text.size() > kWholeLength)
        return;
    const auto raw = [&](qsizetype k) -> uint64_t { return k < text.size() ? text[k].unicode() : 0u; };
    for (qsizetype k = 0; k < 8; ++k) {
        if (raw(k) > 0xFF || raw(k + 8) > 0xFF)
            return;
        entry.rawHigh = (entry.rawHigh << 8) | raw(k);
        entry.rawLow = (entry.rawLow << 8) | raw(k + 8);
    }
    entry.length = static_cast<int32_t>(text.size());
    entry.whole = true;
}

void packWide(QStringView text, SortEntry& entry)
{
    const qsizetype length = std::min<qsizetype>(text.size(), 8);
    for (qsizetype k = 0; k < length; ++k) {
        // A pair folds as one character: compared whole.
        if (text[k].isSurrogate())
            return;
    }
    const auto unit = [&](qsizetype k) -> uint64_t { return k < length ? folded(text[k]) : 0u; };
    for (qsizetype k = 0; k < 4; ++k) {
        entry.high = (entry.high << 16) | unit(k);
        entry.low = (entry.low << 16) | unit(k + 4);
    }
    entry.packed = true;
}

} // namespace

int compareTexts(QStringView a, QStringView b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded : a.compare(b, Qt::CaseSensitive);
}

std::vector<int32_t> TextGroups(const std::vector<QStringView>& texts, int& groupCount)
{
    const size_t n = texts.size();
    std::vector<std::string> narrowTexts(n);
    bool narrow = true;
    for (size_t i = 0; i < n && narrow; ++i) {
        // The texts lie all over the heap: ask for the ones a little ahead
        // while this one is folded.
        if (i + kAhead < n)
            __builtin_prefetch(texts[i + kAhead].utf16());
        narrow = foldNarrow(texts[i], narrowTexts[i]);
    }
    if (!narrow)
        narrowTexts = {};

    std::vector<SortEntry> entries(n);
    for (size_t i = 0; i < n; ++i) {
        entries[i].index = static_cast<int32_t>(i);
        if (narrow)
            packNarrow(narrowTexts[i], texts[i], entries[i]);
        else
            packWide(texts[i], entries[i]);
    }
    std::sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
        if (a.packed && b.packed && (a.high != b.high || a.low != b.low))
            return a.high != b.high ? a.high < b.high : a.low < b.low;
        if (a.whole && b.whole) {
            const int c = compareWhole(a, b);
            return c != 0 ? c < 0 : a.index < b.index;
        }
        const auto x = static_cast<size_t>(a.index);
        const auto y = static_cast<size_t>(b.index);
        int c = 0;
        if (narrow) {
            c = narrowTexts[x].compare(narrowTexts[y]);
            if (c == 0)
                c = texts[x].compare(texts[y], Qt::CaseSensitive);
        } else {
            c = compareTexts(texts[x], texts[y]);
        }
        return c != 0 ? c < 0 : a.index < b.index;
    });

    std::vector<int32_t> groups(n);
    int32_t group = -1;
    for (size_t k = 0; k < n; ++k) {
        const SortEntry& entry = entries[k];
        const auto i = static_cast<size_t>(entry.index);
        if (k == 0) {
            ++group;
        } else {
            const SortEntry& before = entries[k - 1];
            const bool same = entry.whole && before.whole
                ? entry.high == before.high && entry.low == before.low && compareWhole(entry, before) == 0
                : texts[i] == texts[static_cast<size_t>(before.index)];
            if (!same)
                ++group;
        }
        groups[i] = group;
    }
    groupCount = group + 1;
    return groups;
}

} // namespace platform
