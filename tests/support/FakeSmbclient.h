#pragma once

#include "tests/support/ScopedEnv.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <vector>

namespace testsupport {

// A program named smbclient, first on PATH while this object lives, that
// records the arguments and the standard input of every run, writes the
// given text to its standard error and exits with the given status.
class FakeSmbclient final {
public:
    explicit FakeSmbclient(int exitStatus = 0, const QByteArray& standardError = {});
    FakeSmbclient(const FakeSmbclient&) = delete;
    FakeSmbclient& operator=(const FakeSmbclient&) = delete;

    int runs() const;
    // Of the one run there was.
    std::vector<QByteArray> arguments() const;
    QByteArray standardInput() const;

    // PATH without any smbclient at all, for as long as this object lives.
    void hideEverySmbclient();

private:
    QString runFolder() const;

    QTemporaryDir m_dir;
    ScopedEnv m_path;
};

} // namespace testsupport
