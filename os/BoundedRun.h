#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <vector>

namespace os {

// How a program run by RunBounded ended.
struct BoundedRunResult {
    bool started = false;
    bool timedOut = false; // killed, with everything it started, at the deadline
    bool exited = false; // ended through exit, not by a signal
    int exitCode = -1;
    QByteArray standardError; // at most its first 64 KiB
};

// Runs a program with an argument vector, taken byte for byte and never
// through a shell, gives it the input as its standard input, discards its
// standard output, collects its standard error and waits for it, at most
// for the timeout. The program runs in a session of its own, so that a kill
// at the deadline reaches whatever it started.
BoundedRunResult RunBounded(const QString& programPath, const std::vector<QByteArray>& arguments, const QByteArray& standardInput,
    std::chrono::milliseconds timeout);

} // namespace os
