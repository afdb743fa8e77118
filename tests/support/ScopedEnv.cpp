/*
 * Reads whether the variable was set and its old value before the first change; set() may change
 * it any number of times, and the destructor restores exactly the state read.
 */
#include "ScopedEnv.h"

#include <QtGlobal>

namespace testsupport {

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value)
    : m_name(name)
    , m_wasSet(qEnvironmentVariableIsSet(name))
    , m_old(qgetenv(name))
{
    set(value);
}

ScopedEnv::~ScopedEnv()
{
    if (m_wasSet)
        qputenv(m_name.constData(), m_old);
    else
        qunsetenv(m_name.constData());
}

void ScopedEnv::set(const QByteArray& value)
{
    if (value.isNull())
        qunsetenv(m_name.constData());
    else
        qputenv(m_name.constData(), value);
}

} // namespace testsupport
