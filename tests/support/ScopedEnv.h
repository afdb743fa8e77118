#pragma once

#include <QByteArray>

namespace testsupport {

// Sets an environment variable (or with a null value unsets it) for as long
// as it lives, then gives it back the value it had before, or none.
class ScopedEnv final {
public:
    ScopedEnv(const char* name, const QByteArray& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Changes the value again; the one to give back stays the first one.
    void set(const QByteArray& value);

private:
    QByteArray m_name;
    bool m_wasSet;
    QByteArray m_old;
};

} // namespace testsupport
