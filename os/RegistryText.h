#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The text of a registry file. Files are kept as 8-bit text: plain or with a
// UTF-8 byte-order mark as editors save them, or UTF-16LE with its mark as
// the registry editor of version 5 exports them. Whatever the file's form, the
// parser sees UTF-8 without the mark, and a change is written back in the
// form the file came in.
namespace os {

enum class RegistryEncoding { Plain, Utf8WithBom, Utf16LeWithBom };

struct RegistryText {
    QByteArray text; // without the byte-order mark; UTF-8 for a UTF-16 file
    RegistryEncoding encoding = RegistryEncoding::Plain;
    // Encoding the text again gives back the file's bytes exactly. A file
    // where it would not (UTF-16BE, UTF-16 that is not valid) must never be
    // rewritten: every line it holds could change.
    bool reversible = true;
};

RegistryText DecodeRegistryText(const QByteArray& bytes);
QByteArray EncodeRegistryText(const QByteArray& text, RegistryEncoding encoding);

// UTF-8 to text, keeping a U+FEFF at the start: inside a file it is part of a
// name, not a byte-order mark (QString::fromUtf8 would drop it).
QString TextFromUtf8(QByteArrayView bytes);

} // namespace os
