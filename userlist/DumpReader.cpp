#include "userlist/DumpReader.h"

#include "userlist/DumpLineReader.h"
#include "userlist/DumpRecord.h"

#include <QHash>

#include <vector>

namespace userlist {
namespace {

using Clock = std::chrono::steady_clock;

// Handles window messages at the start of each pass and then no more often
// than every interval: once per line costs more than the reading itself on
// a large dump. The clock is read once per 32 steps or 256 KB of lines.
class Yielder final {
public:
    Yielder(DumpHost& host, std::chrono::nanoseconds interval)
        : m_host(host)
        , m_interval(interval)
    {
    }
    void startPass() { m_passStart = true; }
    bool due(size_t bytes = 0)
    {
        if (m_passStart || m_interval.count() <= 0)
            return true;
        m_bytes += bytes;
        if (++m_steps < 32 && m_bytes < 256 * 1024)
            return false;
        m_bytes = 0;
        m_steps = 0;
        return Clock::now() - m_last >= m_interval;
    }
    bool yield()
    {
        const bool goOn = m_host.Yield();
        m_last = Clock::now();
        m_passStart = false;
        return goOn;
    }

private:
    DumpHost& m_host;
    std::chrono::nanoseconds m_interval;
    Clock::time_point m_last = Clock::now();
    bool m_passStart = true;
    size_t m_bytes = 0;
    int m_steps = 0;
};

struct LineCount {
    qint64 lines = 0;
    bool lastLineEmpty = true;
};

LineCount countLines(const platform::WorkFolder& folder, const QString& name)
{
    LineCount count;
    DumpLineReader reader;
    // Opened for writing too, as a missing dump is then created empty.
    if (!reader.openFile(folder, name, QIODevice::ReadWrite))
        return count;
    std::string_view line;
    while (reader.next(line)) {
        ++count.lines;
        count.lastLineEmpty = line.empty();
    }
    return count;
}

double percentOf(qint64 done, qint64 total)
{
    return static_cast<double>(done) / static_cast<double>(total) * 100.0;
}

} // namespace

bool ReadDumpEntries(const platform::WorkFolder& folder, const QString& name, platform::ListViewModel& master, DumpHost& host,
    std::chrono::nanoseconds yieldEvery)
{
    const LineCount counted = countLines(folder, name);
    if (counted.lines == 0 || counted.lastLineEmpty)
        return false;
    const qint64 L = counted.lines;
    Yielder yielder(host, yieldEvery);
    DumpLineReader reader;
    std::string_view line;

    // Pass 2: a row for every messenger name, duplicates included.
    host.StatusText(QStringLiteral("Loading Entries"));
    reader.openFile(folder, name);
    yielder.startPass();
    // Which lines hold computer names, so that pass 3 reads only those.
    std::vector<bool> computerLines;
    computerLines.reserve(static_cast<size_t>(L));
    for (qint64 n = 0; reader.next(line); ++n) {
        host.Gauge(percentOf(n, L));
        if (yielder.due(line.size()) && !yielder.yield())
            return false;
        const std::optional<int> type = DumpLineType(line);
        computerLines.push_back(type == kComputerName);
        if (type != kMessengerName)
            continue;
        const std::optional<DumpRecord> record = ParseDumpLine(line);
        const int row = master.append(record->Name);
        master.setCellQuietly(row, kIPAddressColumn, record->Address);
    }
    reader.close();

    // Pass 3: every row at a computer's address takes the computer's name;
    // a later computer at the same address writes over an earlier one. The
    // rows are found by address instead of comparing each with every
    // computer, which on a large network takes minutes.
    host.StatusText(QStringLiteral("Matching Entries"));
    const int C = master.count();
    QHash<QString, int> firstAtAddress;
    firstAtAddress.reserve(C);
    std::vector<int> nextAtAddress(static_cast<size_t>(C), -1);
    for (int row = C - 1; row >= 0; --row) {
        int& first = firstAtAddress[master.cell(row, kIPAddressColumn)];
        nextAtAddress[static_cast<size_t>(row)] = first - 1;
        first = row + 1; // 0 is "none" in a fresh entry
    }
    reader.openFile(folder, name);
    yielder.startPass();
    for (qint64 n = 0; reader.next(line); ++n) {
        host.Gauge(percentOf(n, L));
        if (yielder.due(line.size())) {
            master.announceChanges();
            if (!yielder.yield())
                return false;
        }
        const auto at = static_cast<size_t>(n);
        if (at < computerLines.size() ? !computerLines[at] : DumpLineType(line) != kComputerName)
            continue;
        const std::optional<DumpRecord> record = ParseDumpLine(line);
        if (!record || record->NameType != kComputerName)
            continue;
        const auto found = firstAtAddress.constFind(record->Address);
        if (found == firstAtAddress.constEnd())
            continue;
        for (int row = found.value() - 1; row >= 0; row = nextAtAddress[static_cast<size_t>(row)])
            master.setCellQuietly(row, kWorkstationColumn, record->Name);
    }
    master.announceChanges();

    // Pass 4: a computer registers its own messenger name too; that row got
    // its own name as workstation above and goes. Rows are removed in one
    // sweep, also before every yield, so that whatever runs meanwhile sees
    // the rows as they stand.
    host.StatusText(QStringLiteral("Removing Duplicates"));
    std::vector<char> marks(static_cast<size_t>(master.count()), 0);
    bool marked = false;
    int remaining = master.count();
    yielder.startPass();
    for (int i = master.count(); i >= 1; --i) {
        if (yielder.due()) {
            if (marked) {
                master.removeMarked(marks);
                marks.assign(static_cast<size_t>(master.count()), 0);
                marked = false;
            }
            if (!yielder.yield())
                return false;
        }
        host.Gauge(100.0 - percentOf(i, remaining));
        const int row = i - 1;
        if (master.cell(row, kUsernameColumn) == master.cell(row, kWorkstationColumn)) {
            marks[static_cast<size_t>(row)] = 1;
            marked = true;
            --remaining;
        }
    }
    if (marked)
        master.removeMarked(marks);
    return true;
}

} // namespace userlist
