#include "platform/TextOrder.h"

#include <algorithm>
#include <numeric>

namespace platform {
namespace {

// A text folded the way the case-blind compare folds it, so that sorting
// compares each pair with a plain compare instead of folding both again.
// Texts with surrogate pairs keep the full compare.
struct FoldedText {
    QString folded;
    bool plain = true;
};

FoldedText fold(const QString& text)
{
    FoldedText result { text, true };
    const qsizetype size = text.size();
    const QChar* units = text.constData();
    qsizetype i = 0;
    for (; i < size; ++i) {
        if (units[i].isSurrogate()) {
            result.plain = false;
            return result;
        }
        if (units[i].toCaseFolded() != units[i])
            break;
    }
    if (i == size)
        return result; // nothing to fold: share the text
    QChar* out = result.folded.data();
    for (; i < size; ++i) {
        if (units[i].isSurrogate()) {
            result.plain = false;
            return result;
        }
        out[i] = units[i].toCaseFolded();
    }
    return result;
}

} // namespace

int compareTexts(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded : a.compare(b, Qt::CaseSensitive);
}

std::vector<int32_t> TextGroups(int count, const std::function<const QString&(int)>& text, int& groupCount)
{
    const auto n = static_cast<size_t>(std::max(count, 0));
    std::vector<FoldedText> keys;
    keys.reserve(n);
    for (size_t i = 0; i < n; ++i)
        keys.push_back(fold(text(static_cast<int>(i))));
    std::vector<int32_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
        const FoldedText& a = keys[static_cast<size_t>(x)];
        const FoldedText& b = keys[static_cast<size_t>(y)];
        int c = 0;
        if (a.plain && b.plain) {
            c = a.folded.compare(b.folded, Qt::CaseSensitive);
            if (c == 0)
                c = text(x).compare(text(y), Qt::CaseSensitive);
        } else {
            c = compareTexts(text(x), text(y));
        }
        return c != 0 ? c < 0 : x < y;
    });
    std::vector<int32_t> groups(n);
    int32_t group = -1;
    const QString* previous = nullptr;
    for (const int32_t i : order) {
        const QString& current = text(i);
        if (!previous || current != *previous)
            ++group;
        groups[static_cast<size_t>(i)] = group;
        previous = &current;
    }
    groupCount = group + 1;
    return groups;
}

} // namespace platform
