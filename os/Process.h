#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// Starting programs and waiting for them, the way the program's callers
// expect it of the Windows process calls: a start gives a process id (0 for
// none) and returns at once; a process is waited for through a handle opened
// on its id, which works for any process that still exists. Every program
// started here stays a child of this one, watched from its start, so that
// it can be waited for on any kernel.
namespace os {

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;

inline constexpr uint32_t SYNCHRONIZE = 0x100000;
inline constexpr uint32_t INFINITE = 0xFFFFFFFF;
inline constexpr uint32_t WAIT_OBJECT_0 = 0;
inline constexpr uint32_t WAIT_TIMEOUT = 258;
inline constexpr uint32_t WAIT_FAILED = 0xFFFFFFFF;

using HANDLE = std::intptr_t;

// Starts the program of a command text: a program name or path, optionally
// between double quotes, then blank-separated arguments. A bare name is
// looked for along PATH. A command file (".cmd") runs through our command
// interpreter, which lives in the program's folder. The process runs on its
// own, with no terminal and empty standard input; its output is discarded.
// It is reaped as it ends, waited for or not: it leaves no zombie. Returns
// its id, or 0.
uint32_t Shell(const QString& commandText, int windowStyle);

// The same with an argument vector: no argument is ever split or parsed.
uint32_t StartProgram(const QString& program, const QStringList& arguments, int windowStyle);

// The full path of an executable file found as the system finds a command
// named without a folder (along PATH); a name holding "/" is taken as it is.
// Empty when there is none.
QString FindProgram(const QString& name);

// A handle on a running (or ended but not yet reaped) process, 0 when it
// cannot be opened, for example because it has ended already. A program this
// one started can be opened until it has ended and been reaped; any other
// process only where the kernel gives a pidfd for it.
HANDLE OpenProcess(uint32_t desiredAccess, bool inheritHandle, uint32_t processId);
uint32_t WaitForSingleObject(HANDLE handle, uint32_t milliseconds);
bool CloseHandle(HANDLE handle);

} // namespace os
