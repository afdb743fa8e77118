#pragma once

#include "platform/ListViewModel.h"
#include "platform/WorkFolder.h"

#include <QString>

#include <chrono>

namespace userlist {

// What the reading of a dump needs of the window that shows it.
class DumpHost {
public:
    virtual ~DumpHost() = default;
    // The caption of the status line.
    virtual void StatusText(const QString& text) = 0;
    // The progress gauge, 0 to 100, not rounded.
    virtual void Gauge(double percent) = 0;
    // Handles the window messages that are waiting, then returns. False asks
    // the reading to stop at once, as when the window is closing.
    virtual bool Yield() = 0;
};

// The columns of a user row in the master list.
inline constexpr int kUsernameColumn = 0;
inline constexpr int kWorkstationColumn = 1;
inline constexpr int kIPAddressColumn = 2;

// Reads the dump file of that name in the work folder (each opening checks
// the folder afresh, platform::OpenWorkFile) into the master rows: a counting pass, then a
// row for every messenger name (pass 2), the computer name at each row's
// address (pass 3), and the computers' own rows removed (pass 4). The gauge
// is told its percent before every line and every row tested. Waiting window
// messages are handled at the start of each pass and then whenever
// yieldEvery has passed (zero: before every line and every row).
//
// True when the master rows were built; false for an empty, missing or
// unreadable file (a link in its place included), or one whose last line is
// empty, and when the host asked to stop.
bool ReadDumpEntries(const platform::WorkFolder& folder, const QString& name, platform::ListViewModel& master, DumpHost& host,
    std::chrono::nanoseconds yieldEvery = std::chrono::milliseconds(15));

} // namespace userlist
