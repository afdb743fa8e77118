#pragma once

#include <QString>

namespace testsupport {

// Makes the folder the current one for as long as it lives, as a program
// started there finds it, then goes back to the one before.
class ScopedCurrentFolder final {
public:
    explicit ScopedCurrentFolder(const QString& folder);
    ~ScopedCurrentFolder();
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

    // The folder could be entered.
    bool entered() const { return m_entered; }

private:
    QString m_before;
    bool m_entered;
};

} // namespace testsupport
