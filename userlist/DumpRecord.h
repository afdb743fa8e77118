#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>

namespace userlist {

// One usable line of the WINS dump: a registered name, its type and the
// address it is registered at.
struct DumpRecord {
    QString Name; // at most 15 characters, no blanks at either end
    int NameType = 0; // 3: a messenger name; 0: a computer name
    QString Address; // field 12 as it stands, blanks included

    bool operator==(const DumpRecord&) const = default;
};

// The name types the load uses.
inline constexpr int kMessengerName = 3;
inline constexpr int kComputerName = 0;

// Reads one dump line (without its line break). The line is cut at every
// comma; no quoting. No record when the line has fewer than 12 commas, when
// field 3 is not a number, or when field 6 is not the number 0. Numbers are
// decimal digits with blanks around them and leading zeros allowed; a sign,
// a decimal point, or a value beyond 32 bits is no number.
std::optional<DumpRecord> ParseDumpLine(QStringView line);

// The same for a line as the file holds it: one byte per character, each
// byte taken as its Latin-1 character.
std::optional<DumpRecord> ParseDumpLine(std::string_view line);

// The type of the record a line holds, or no value when it holds none,
// without making the record's texts: the load looks at every line twice and
// keeps only one type in each pass.
std::optional<int> DumpLineType(std::string_view line);

} // namespace userlist
