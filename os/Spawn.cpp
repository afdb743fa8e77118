/*
 * Builds what posix_spawn takes. ArgumentVector owns each argument's bytes and a null-terminated
 * array of pointers into them. OwnSessionAttributes starts the child in a new session with no
 * blocked signals and every handler at its default.
 */
#include "os/Spawn.h"

#include "os/NativeName.h"

#include <csignal>

namespace os {

ArgumentVector::ArgumentVector(const QString& program, const QStringList& arguments)
{
    m_items.push_back(NativeName(program));
    for (const QString& argument : arguments)
        m_items.push_back(NativeName(argument));
    point();
}

ArgumentVector::ArgumentVector(const QString& program, const std::vector<QByteArray>& arguments)
{
    m_items.push_back(NativeName(program));
    // Byte arguments go in as they stand, without the NativeName conversion that the program path
    // gets.
    m_items.insert(m_items.end(), arguments.begin(), arguments.end());
    point();
}

void ArgumentVector::point()
{
    // Runs only once every item is in place; the trailing nullptr ends the list, as the argument
    // vector of execve requires.
    for (QByteArray& item : m_items)
        m_pointers.push_back(item.data());
    m_pointers.push_back(nullptr);
}

OwnSessionAttributes::OwnSessionAttributes()
{
    posix_spawnattr_init(&m_attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setsigmask(&m_attributes, &none);
    // A full set resets every signal in the child to its default, including those this process
    // ignores.
    posix_spawnattr_setsigdefault(&m_attributes, &all);
}

OwnSessionAttributes::~OwnSessionAttributes()
{
    posix_spawnattr_destroy(&m_attributes);
}

} // namespace os
