#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// Handing a document or a web address to the desktop, as the Windows shell's
// ShellExecuteA does: the document opens in the program associated with it,
// an address in the web browser. The call returns at once; the program it
// starts runs on by itself.
namespace os {

using HWND = std::intptr_t;
using HINSTANCE = std::intptr_t;

// Results at or below 32 are failures, as the shell's are.
inline constexpr HINSTANCE SE_ERR_FNF = 2; // no such file
inline constexpr HINSTANCE SE_ERR_NOASSOC = 31; // no opener for the request
// Any result above 32 means the request was handed on.
inline constexpr HINSTANCE SHELL_EXECUTE_DONE = 33;

// One request as the shell received it, before it is carried out.
struct ShellRequest {
    HWND owner = 0;
    QString operation;
    QString file;
    QString parameters;
    QString directory;
    int showCmd = 0;
};

// "open" (or an empty operation) of a web address ("https://...") or of a
// file, which a relative name finds in `directory`. On Linux the opener is
// the desktop's `xdg-open`, started detached with the address or the file's
// absolute path as its one argument. A missing file or opener, or another
// operation, starts nothing and gives a result of 32 or less. The owner
// window and `parameters` have no counterpart there: the opener takes one
// argument and a document is opened with none.
HINSTANCE ShellExecuteA(HWND hwnd, const QString& lpOperation, const QString& lpFile, const QString& lpParameters,
    const QString& lpDirectory, int nShowCmd);

// Tests watch the requests that reach the shell through this; an empty
// function removes the watcher.
void SetShellRequestWatcher(std::function<void(const ShellRequest&)> watcher);

} // namespace os
