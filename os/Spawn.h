#pragma once

#include <QByteArray>
#include <QStringList>

#include <spawn.h>
#include <vector>

namespace os {

// The argument vector of a program to start: the program's path and its
// arguments as the bytes the system gets, each name kept byte for byte.
class ArgumentVector final {
public:
    ArgumentVector(const QString& program, const QStringList& arguments);
    ArgumentVector(const QString& program, const std::vector<QByteArray>& arguments);
    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;

    const char* program() const { return m_items.front().constData(); }
    char* const* data() const { return m_pointers.data(); }

private:
    void point();

    std::vector<QByteArray> m_items;
    std::vector<char*> m_pointers;
};

// Start attributes for a program that is to take nothing of what this one
// has set up for itself: a session of its own (no terminal to read from, one
// group to end), no blocked signals and every signal at its default.
class OwnSessionAttributes final {
public:
    OwnSessionAttributes();
    ~OwnSessionAttributes();
    OwnSessionAttributes(const OwnSessionAttributes&) = delete;
    OwnSessionAttributes& operator=(const OwnSessionAttributes&) = delete;

    const posix_spawnattr_t* get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

} // namespace os
