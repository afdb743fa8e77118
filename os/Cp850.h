#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Text in the DOS code page 850, the code page of WinPopup messages and of
// NetBIOS names on Western European networks.
namespace os {

// The text's bytes in code page 850, or nothing when a character has no
// place in it. For names, which must arrive exactly as they are.
std::optional<QByteArray> Cp850Exact(const QString& text);

// The text's bytes in code page 850; a character the code page lacks becomes
// its nearest plain form (dashes and quotes, a letter without its accent,
// "EUR" for the euro sign), or "?" when there is none.
QByteArray Cp850Transliterated(const QString& text);

} // namespace os
