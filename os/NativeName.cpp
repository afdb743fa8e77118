/*
 * Converts between a name's system bytes and a QString without losing any byte: NameFromNative
 * decodes valid UTF-8 and escapes every other byte as U+DC00 plus that byte, and NativeName
 * encodes the text between escapes as UTF-8 while turning each unpaired U+DC80..U+DCFF back into
 * its byte.
 */
#include "os/NativeName.h"

namespace os {
namespace {

constexpr char16_t kEscapedByte = 0xDC00;

// The length of the valid UTF-8 sequence at the start, or 0 when there is
// none: overlong forms, surrogates and code points past U+10FFFF are invalid.
qsizetype validSequence(const unsigned char* s, qsizetype left, char32_t& codePoint)
{
    const unsigned char lead = s[0];
    qsizetype length = 0;
    char32_t least = 0;
    // Leads C0 and C1 could only start overlong two-byte forms, and F5..FF only code points past
    // U+10FFFF, so they fall to the else branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (s[i] & 0x3F);
    }
    // least catches overlong forms the lead ranges let through: E0 80 80 decodes to 0, under
    // 0x800, so it is rejected.
    if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString NameFromNative(const QByteArray& bytes)
{
    QString name;
    name.reserve(bytes.size());
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size();) {
        if (s[i] < 0x80) {
            name += QChar(s[i++]);
            continue;
        }
        char32_t codePoint = 0;
        if (const qsizetype length = validSequence(s + i, bytes.size() - i, codePoint)) {
            name += QString::fromUcs4(&codePoint, 1);
            i += length;
        } else {
            // Only the first byte is escaped and the walk resumes at the next, which may start a
            // valid sequence: C3 41 gives U+DCC3 then "A".
            name += QChar(char16_t(kEscapedByte + s[i++]));
        }
    }
    return name;
}

QByteArray NativeName(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        if (end > runStart)
            bytes += QStringView(name).sliced(runStart, end - runStart).toUtf8();
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool lowSurrogate = c >= 0xDC00 && c <= 0xDFFF;
        // A low surrogate right after a high one is half of a real character, so it stays in the
        // run that toUtf8 encodes.
        const bool paired = lowSurrogate && i > 0 && QChar::isHighSurrogate(name.at(i - 1).unicode());
        if (c >= kEscapedByte + 0x80 && c <= kEscapedByte + 0xFF && !paired) {
            flush(i);
            bytes += char(c - kEscapedByte);
            runStart = i + 1;
        }
    }
    flush(name.size());
    return bytes;
}

} // namespace os
