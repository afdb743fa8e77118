/*
 * Reads the lines of Samba's wins.dat into WinsRecords and writes each record back out as
 * comma-separated dump lines. ForEachWinsRecord pulls bytes straight off the stream buffer and
 * cuts them at line feeds, capping each line's length. It hands each line to ParseWinsLine and
 * calls back once per record. DumpLines derives the kind, node type, state and static columns from
 * the flags, type and death time. FindServerDatabase picks the database file for a server name
 * without regard to letter case.
 */
#include "winsdmp/WinsDatabase.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>

namespace winsdmp {
namespace {

// A flags value with this bit set is a group name; kindOf branches on it.
constexpr unsigned kGroupFlag = 0x80;
// The '#' may stand at most at this index, so a name holds 1 to 63 bytes.
constexpr std::size_t kMaxNameLength = 63;

bool isBlank(char c)
{
    // A carriage return counts as a blank, so a CRLF line's CR drops out of the last word.
    return c == ' ' || c == '\t' || c == '\r';
}

std::vector<std::string_view> splitBlanks(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i]))
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

template <typename Number> std::optional<Number> readNumber(std::string_view text, int base)
{
    Number value {};
    if (text.empty())
        return std::nullopt;
    // The whole text must be consumed. An unsigned target refuses a minus sign, and base 16 takes
    // no "0x" prefix.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool isIPv4(std::string_view text)
{
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty() || part.size() > 3
            || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        // The dereference cannot fail, because the part was just checked to be 1 to 3 digits.
        if (*readNumber<int>(part, 10) > 255)
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts == 4;
}

int kindOf(const WinsRecord& record)
{
    // A group of type 0x1C is an internet group (2) and any other group is 1. A unique name with
    // more than one address is multihomed (3), and otherwise it is 0.
    if (record.flags & kGroupFlag)
        return record.type == 0x1C ? 2 : 1;
    return record.addresses.size() > 1 ? 3 : 0;
}

std::string printableName(const std::string& name)
{
    std::string out = name;
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above pass unchanged; only a comma, a double quote and the control
        // bytes are replaced.
        if (c == ',' || c == '"' || byte < 0x20 || byte == 0x7F)
            c = '?';
    }
    return out;
}

} // namespace

std::optional<WinsRecord> ParseWinsLine(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i >= line.size() || line[i] != '"')
        return std::nullopt;
    const std::size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    const std::string_view quoted = line.substr(i + 1, close - i - 1);
    // rfind lets the name itself contain '#'. A '#' at index 0 would leave an empty name.
    const std::size_t hash = quoted.rfind('#');
    if (hash == std::string_view::npos || hash == 0 || hash > kMaxNameLength)
        return std::nullopt;
    const std::string_view typeText = quoted.substr(hash + 1);
    // Two hex digits, nothing else: the number reader alone would take a sign.
    if (typeText.size() != 2 || !std::all_of(typeText.begin(), typeText.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        }))
        return std::nullopt;
    const auto type = readNumber<int>(typeText, 16);
    if (!type)
        return std::nullopt;

    const std::vector<std::string_view> words = splitBlanks(line.substr(close + 1));
    // A death time, at least one address, and the flags.
    if (words.size() < 3)
        return std::nullopt;
    const auto death = readNumber<int64_t>(words.front(), 10);
    const std::string_view flagsText = words.back();
    if (!death || flagsText.size() < 2)
        return std::nullopt;
    const char state = flagsText.back();
    // At most four hex digits stand before the state letter, so the flags always fit in an
    // unsigned.
    const auto flags = flagsText.size() <= 5 ? readNumber<unsigned>(flagsText.substr(0, flagsText.size() - 1), 16) : std::nullopt;
    if (!flags || (state != 'R' && state != 'S'))
        return std::nullopt;
    // The server's own names: Samba keeps them in memory, not from the file.
    if (state == 'S')
        return std::nullopt;

    WinsRecord record;
    record.name.assign(quoted.substr(0, hash));
    record.type = *type;
    record.deathTime = *death;
    record.flags = *flags;
    // Every word between the death time and the flags must be an IPv4 address. A single bad word
    // rejects the whole line.
    for (std::size_t w = 1; w + 1 < words.size(); ++w) {
        if (!isIPv4(words[w]))
            return std::nullopt;
        record.addresses.emplace_back(words[w]);
    }
    return record;
}

void ForEachWinsRecord(std::istream& in, const std::function<void(const WinsRecord&)>& callback)
{
    std::streambuf* buffer = in.rdbuf();
    if (!buffer)
        return;
    std::string line;
    bool tooLong = false;
    // Parses the gathered line unless it overran the cap, then resets both the line and the
    // overrun mark for the next one.
    const auto finish = [&] {
        if (!tooLong) {
            if (const auto record = ParseWinsLine(line))
                callback(*record);
        }
        line.clear();
        tooLong = false;
    };
    for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
        if (c == '\n') {
            finish();
            continue;
        }
        // Bytes past the cap are dropped until the next line feed, and the line is then skipped
        // whole.
        if (line.size() >= kMaxLineLength) {
            tooLong = true;
            continue;
        }
        line.push_back(static_cast<char>(c));
    }
    // A last line with no line feed after it is still handled.
    if (!line.empty() || tooLong)
        finish();
}

std::vector<std::string> DumpLines(const WinsRecord& record, std::size_t recordNumber, int64_t now, std::string_view server)
{
    // A death time of 0 never expires. Otherwise the record is expired once its death time is
    // earlier than now.
    const bool expired = record.deathTime != 0 && record.deathTime < now;
    char flags[8];
    // Only the low byte is written, as two hex digits, so higher flag bits never reach field 11.
    std::snprintf(flags, sizeof flags, "%02x", record.flags & 0xFF);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < record.addresses.size(); ++i) {
        std::string line;
        line += std::to_string(recordNumber) + ',';
        line += '"' + printableName(record.name) + "\",";
        line += std::to_string(record.type) + ',';
        line += std::to_string(kindOf(record)) + ',';
        // Bits 5 and 6 are the node type: flags 0x66 give (102 >> 5) & 3 = 3, H.
        line += std::to_string((record.flags >> 5) & 3) + ',';
        line += std::string(expired ? "1" : "0") + ',';
        line += std::string(record.deathTime == 0 ? "1" : "0") + ',';
        line += std::to_string(record.deathTime) + ',';
        line += std::to_string(record.addresses.size()) + ',';
        line += std::to_string(i + 1) + ',';
        line += std::string(flags) + ',';
        line += record.addresses[i] + ',';
        // The server is field 13 and has no comma after it. ParseDumpLine stops before this field.
        line += server;
        lines.push_back(std::move(line));
    }
    return lines;
}

bool IsUsableServerName(std::string_view server)
{
    // A leading dot rules out hidden files as well as "." and "..". A slash or a NUL byte would
    // reach outside the file name.
    return !server.empty() && server.size() <= 255 && server.front() != '.' && server.find('/') == std::string_view::npos
        && server.find('\0') == std::string_view::npos;
}

std::string FindServerDatabase(const std::string& folder, std::string_view server)
{
    namespace fs = std::filesystem;
    if (folder.empty() || !IsUsableServerName(server))
        return {};
    const std::string wanted = std::string(server) + ".dat";
    std::error_code error;
    const fs::path exact = fs::path(folder) / wanted;
    // The exact spelling wins before any scan. The error_code overloads report failure as false
    // instead of throwing.
    if (fs::is_regular_file(exact, error))
        return exact.string();
    const auto lower = [](std::string text) {
        std::transform(
            text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    std::vector<std::string> matches;
    // An error from the listing or from a file test ends the scan, so an unreadable folder finds
    // nothing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (lower(name) == lower(wanted) && it->is_regular_file(error))
            matches.push_back(it->path().string());
    }
    if (matches.empty())
        return {};
    // The listing order is the file system's; the smallest name is stable.
    return *std::min_element(matches.begin(), matches.end());
}

} // namespace winsdmp
