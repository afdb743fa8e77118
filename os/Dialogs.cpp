/*
 * A single global, unowned pointer routes both dialog calls to the installed provider, so a
 * provider must be removed before it is destroyed.
 */
#include "os/Dialogs.h"

namespace os {
namespace {
DialogProvider* g_provider = nullptr;
}

void SetDialogProvider(DialogProvider* provider)
{
    g_provider = provider;
}

DialogProvider* CurrentDialogProvider()
{
    return g_provider;
}

int MsgBox(const QString& prompt, int style, const QString& title)
{
    return g_provider ? g_provider->msgBox(prompt, style, title) : vbOK;
}

QString InputBox(const QString& prompt, const QString& title)
{
    return g_provider ? g_provider->inputBox(prompt, title) : QString();
}

} // namespace os
