#pragma once

#include <QString>

// Message boxes and the modal text prompt. The program asks through these
// two calls; whoever installed the provider answers. The window installs one
// that shows real dialogs, tests install one that answers from a script.
namespace os {

// Button and icon styles of a message box, as the program combines them.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbCritical = 16;
inline constexpr int vbExclamation = 48;

// The button that closed a message box.
inline constexpr int vbOK = 1;

class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    virtual int msgBox(const QString& prompt, int style, const QString& title) = 0;
    // The typed text, or the empty text when the prompt was cancelled.
    virtual QString inputBox(const QString& prompt, const QString& title) = 0;
};

// Installs the provider that answers from now on; nullptr removes it.
// Without a provider a message box returns vbOK and a prompt is cancelled.
void SetDialogProvider(DialogProvider* provider);
DialogProvider* CurrentDialogProvider();

int MsgBox(const QString& prompt, int style, const QString& title);
QString InputBox(const QString& prompt, const QString& title);

} // namespace os
