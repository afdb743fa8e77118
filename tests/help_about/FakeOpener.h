#pragma once

#include "os/ShellExecute.h"
#include "tests/support/Sandbox.h"

#include <QStringList>

#include <vector>

namespace helptest {

// Stands in for the desktop's opener while it lives: an `xdg-open` script
// alone on PATH that only writes down the arguments it was started with, so
// that no viewer or browser opens. It also watches the requests that reach
// the shell layer. Without `installed`, PATH holds no opener at all.
class FakeOpener final {
public:
    explicit FakeOpener(bool installed = true);
    ~FakeOpener();
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // One line per start of the opener: its arguments, each in brackets.
    QStringList starts() const;
    // Waits until the opener has been started `count` times in all.
    bool waitForStarts(int count) const;

    std::vector<os::ShellRequest> requests;

private:
    testsupport::Sandbox m_sandbox;
};

} // namespace helptest
