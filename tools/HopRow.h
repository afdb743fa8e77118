#pragma once

#include <QString>

namespace tools {

// One row of the trace list: the hop number, the round-trip time text and
// the address of the node that answered ("*" in all three for an echo without
// a reply; "Cancelled" and two empty texts for the end mark).
struct HopRow {
    QString Hop;
    QString Ms;
    QString IPAddress;
};

} // namespace tools
