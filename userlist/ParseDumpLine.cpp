/*
 * Splits a dump line at its commas and turns fields 2, 3, 6 and 12 into a DumpRecord. One template
 * body serves both the byte form, read as Latin-1, and the UTF-16 form. cutFields stops at the
 * twelfth comma, so field 13 and anything after it is never looked at. recordType then checks the
 * type and the flag, and nameOf trims the quoted name. DumpLineType reuses the first two steps
 * without building any text.
 */
#include "userlist/DumpRecord.h"

#include <array>
#include <climits>

namespace userlist {
namespace {

constexpr size_t kFieldsRead = 12;
constexpr qsizetype kNameLength = 15;

template <typename Char> struct Fields {
    // Fields 1 to 12 (index 0 unused).
    std::array<std::basic_string_view<Char>, kFieldsRead + 1> field;
};

template <typename Char> std::optional<Fields<Char>> cutFields(std::basic_string_view<Char> line)
{
    Fields<Char> fields;
    size_t start = 0;
    size_t k = 1;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != Char(','))
            continue;
        // Field k runs from just after the previous comma up to this one, so field 12 ends at the
        // twelfth comma. A line with eleven commas has twelve fields but still yields no record.
        fields.field[k] = line.substr(start, i - start);
        start = i + 1;
        // Returning here leaves everything after the twelfth comma unread, for example the server
        // name in field 13.
        if (++k > kFieldsRead)
            return fields;
    }
    return std::nullopt; // fewer than 12 commas
}

template <typename Char> std::optional<int> readNumber(std::basic_string_view<Char> text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && text[first] == Char(' '))
        ++first;
    while (last > first && text[last - 1] == Char(' '))
        --last;
    if (first == last)
        return std::nullopt;
    long long value = 0;
    for (size_t i = first; i < last; ++i) {
        const Char c = text[i];
        if (c < Char('0') || c > Char('9'))
            return std::nullopt;
        value = value * 10 + (c - Char('0'));
        // The check after each digit keeps the long long far from overflow. "2147483647" passes
        // and "2147483648" is refused, while "007" reads as 7.
        if (value > INT_MAX)
            return std::nullopt;
    }
    return static_cast<int>(value);
}

template <typename Char> std::optional<int> recordType(const Fields<Char>& fields)
{
    const std::optional<int> type = readNumber(fields.field[3]);
    if (!type)
        return std::nullopt;
    const std::optional<int> flag = readNumber(fields.field[6]);
    if (!flag || *flag != 0)
        return std::nullopt;
    return type;
}

QString text(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString text(std::u16string_view units)
{
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

template <typename Char> QString nameOf(std::basic_string_view<Char> field2)
{
    // The dump puts the name between double quotes; whatever stands first
    // and last is dropped. Of the 16 characters of a NetBIOS name the 16th
    // is its type, given in field 3.
    if (field2.size() < 2)
        return {};
    // The first and last characters are dropped whatever they are. Of what remains, at most 15
    // characters are kept before the blanks are trimmed. For "\"ALICE          \"", the 15
    // characters inside the quotes trim to "ALICE".
    std::basic_string_view<Char> name = field2.substr(1, field2.size() - 2);
    name = name.substr(0, std::min<size_t>(name.size(), kNameLength));
    while (!name.empty() && name.front() == Char(' '))
        name.remove_prefix(1);
    while (!name.empty() && name.back() == Char(' '))
        name.remove_suffix(1);
    return text(name);
}

template <typename Char> std::optional<DumpRecord> parse(std::basic_string_view<Char> line)
{
    const std::optional<Fields<Char>> fields = cutFields(line);
    if (!fields)
        return std::nullopt;
    const std::optional<int> type = recordType(*fields);
    if (!type)
        return std::nullopt;
    return DumpRecord { nameOf(fields->field[2]), *type, text(fields->field[12]) };
}

} // namespace

std::optional<DumpRecord> ParseDumpLine(QStringView line)
{
    // The view is handed over as UTF-16 code units without copying. The QString is built only from
    // the fields that are kept.
    return parse(std::u16string_view(reinterpret_cast<const char16_t*>(line.utf16()), static_cast<size_t>(line.size())));
}

std::optional<DumpRecord> ParseDumpLine(std::string_view line)
{
    return parse(line);
}

std::optional<int> DumpLineType(std::string_view line)
{
    const std::optional<Fields<char>> fields = cutFields(line);
    if (!fields)
        return std::nullopt;
    return recordType(*fields);
}

} // namespace userlist
