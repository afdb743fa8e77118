/*
 * Converts text to code page 850 bytes. Code points below 0x80 pass through as they are; every
 * other character is looked up in the 128-entry table, and its index plus 0x80 is the byte. Both
 * conversions compose the text to NFC first. Cp850Exact gives up at the first character without a
 * byte. Cp850Transliterated tries, in order, the plain-form table, then the compatibility
 * decomposition filtered through both tables, then "?".
 */
#include "os/Cp850.h"

#include <QList>

#include <array>
#include <utility>

namespace os {
namespace {

// The characters of bytes 0x80..0xFF; bytes below 0x80 are ASCII.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    0x00FF,
    0x00D6,
    0x00DC,
    0x00F8,
    0x00A3,
    0x00D8,
    0x00D7,
    0x0192,
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x00AE,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x00C1,
    0x00C2,
    0x00C0,
    0x00A9,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x00A2,
    0x00A5,
    0x2510,
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x00E3,
    0x00C3,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x00A4,
    0x00F0,
    0x00D0,
    0x00CA,
    0x00CB,
    0x00C8,
    0x0131,
    0x00CD,
    0x00CE,
    0x00CF,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x00A6,
    0x00CC,
    0x2580,
    0x00D3,
    0x00DF,
    0x00D4,
    0x00D2,
    0x00F5,
    0x00D5,
    0x00B5,
    0x00FE,
    0x00DE,
    0x00DA,
    0x00DB,
    0x00D9,
    0x00FD,
    0x00DD,
    0x00AF,
    0x00B4,
    0x00AD,
    0x00B1,
    0x2017,
    0x00BE,
    0x00B6,
    0x00A7,
    0x00F7,
    0x00B8,
    0x00B0,
    0x00A8,
    0x00B7,
    0x00B9,
    0x00B3,
    0x00B2,
    0x25A0,
    0x00A0,
};

// Characters common in typed text that neither the code page nor a
// compatibility decomposition covers.
constexpr std::pair<char32_t, const char*> kPlainForms[] = {
    { 0x2010, "-" },
    { 0x2011, "-" },
    { 0x2012, "-" },
    { 0x2013, "-" },
    { 0x2014, "-" },
    { 0x2015, "-" },
    { 0x2212, "-" },
    { 0x2018, "'" },
    { 0x2019, "'" },
    { 0x201A, "'" },
    { 0x201B, "'" },
    { 0x2032, "'" },
    { 0x201C, "\"" },
    { 0x201D, "\"" },
    { 0x201E, "\"" },
    { 0x201F, "\"" },
    { 0x2033, "\"" },
    { 0x2039, "<" },
    { 0x203A, ">" },
    { 0x2022, "*" },
    { 0x2026, "..." },
    { 0x20AC, "EUR" },
    { 0x2122, "TM" },
    { 0x0152, "OE" },
    { 0x0153, "oe" },
    { 0x0141, "L" },
    { 0x0142, "l" },
    { 0x0110, "D" },
    { 0x0111, "d" },
    { 0x0126, "H" },
    { 0x0127, "h" },
    { 0x0138, "k" },
    { 0x014A, "N" },
    { 0x014B, "n" },
    { 0x0166, "T" },
    { 0x0167, "t" },
};

// A linear search over the table: a character found at index 5 gives byte 0x85. Control characters
// below 0x80 also map to themselves.
std::optional<char> byteOf(char32_t c)
{
    if (c < 0x80)
        return static_cast<char>(c);
    for (size_t i = 0; i < kUpperHalf.size(); ++i)
        if (kUpperHalf[i] == c)
            return static_cast<char>(0x80 + i);
    return std::nullopt;
}

// Returns a string literal, or null when the character is not listed, so callers append it without
// owning anything.
const char* plainFormOf(char32_t c)
{
    for (const auto& [character, plain] : kPlainForms)
        if (character == c)
            return plain;
    return nullptr;
}

// What is left of a character in the code page once its accents and
// compatibility variants are taken off: "č" gives "c", "ﬁ" gives "fi".
QByteArray decomposedForm(char32_t c)
{
    // NFKD splits a character into a base and its marks. Parts that have neither a byte nor a
    // plain form, such as combining accents, are dropped silently. An empty result means nothing
    // survived, and the caller turns that into "?".
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    QByteArray bytes;
    for (const char32_t part : decomposed.toUcs4()) {
        if (const auto byte = byteOf(part))
            bytes.append(*byte);
        else if (const char* plain = plainFormOf(part))
            bytes.append(plain);
    }
    return bytes;
}

} // namespace

std::optional<QByteArray> Cp850Exact(const QString& text)
{
    QByteArray bytes;
    // Composing first matters: a base letter followed by a combining accent becomes one code point
    // that may be in the table. Without this, the lone mark would have no byte and the whole text
    // would fail.
    for (const char32_t c : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        const auto byte = byteOf(c);
        if (!byte)
            return std::nullopt;
        bytes.append(*byte);
    }
    return bytes;
}

QByteArray Cp850Transliterated(const QString& text)
{
    QByteArray bytes;
    // Composed first, so that a letter typed as base and accent finds its
    // own place in the code page.
    for (const char32_t c : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        // Every input character yields at least one byte: its own byte, a plain form, its
        // decomposition, or one "?".
        if (const auto byte = byteOf(c)) {
            bytes.append(*byte);
        } else if (const char* plain = plainFormOf(c)) {
            bytes.append(plain);
        } else {
            const QByteArray decomposed = decomposedForm(c);
            bytes.append(decomposed.isEmpty() ? QByteArray("?") : decomposed);
        }
    }
    return bytes;
}

} // namespace os
