#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The name records of a WINS database kept in the text form of Samba's WINS
// server (wins.dat), and the dump lines the program reads. Samba's file:
//   VERSION 1 0
//   "NAME#TT" <death time> <address>... <flags>R
// with TT the name type in hex, the death time in Unix seconds (0: never),
// group names at 0.0.0.0, and flags ending in S for the server's own names,
// which Samba itself does not load.
namespace winsdmp {

struct WinsRecord {
    std::string name;
    int type = 0;
    int64_t deathTime = 0;
    std::vector<std::string> addresses;
    unsigned flags = 0;
};

// Lines longer than this are no record of Samba's and are skipped unread.
inline constexpr std::size_t kMaxLineLength = 8192;

// A record, or none for the VERSION line, a server's own name, or anything
// that does not hold exactly a record's fields.
std::optional<WinsRecord> ParseWinsLine(std::string_view line);

// Calls back with each record of the file in file order; skips the rest.
void ForEachWinsRecord(std::istream& in, const std::function<void(const WinsRecord&)>& callback);

// The dump lines of a record, one per address, without line breaks:
//   1 record number, 2 the name in double quotes, 3 the name type (decimal),
//   4 kind (0 unique, 1 group, 2 internet group, 3 multihomed), 5 node type
//   (0 B, 1 P, 2 M, 3 H), 6 state (0 active, 1 expired), 7 static (1 when it
//   never expires), 8 death time, 9 address count, 10 the address's number,
//   11 flags (hex), 12 the address, 13 the server dumped.
// A character the comma-separated form cannot carry in a name (a comma, a
// double quote, a control character) is written as "?".
std::vector<std::string> DumpLines(const WinsRecord& record, std::size_t recordNumber, int64_t now, std::string_view server);

// A server name that can name a database file in a folder: no path, no
// hidden file.
bool IsUsableServerName(std::string_view server);

// The file "<server>.dat" in the folder, the name matched without regard to
// letter case (the exact spelling first); empty when there is none.
std::string FindServerDatabase(const std::string& folder, std::string_view server);

} // namespace winsdmp
