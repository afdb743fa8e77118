/*
 * Reads and writes single lines of a registry export: the header, section lines and value lines.
 * `ReadValueLine` splits a value line into its name (quoted, or @ for the default) and its data,
 * which `readData` turns into typed bytes. A quoted string becomes REG_SZ with a final zero byte
 * added, "dword:" gives four little-endian bytes, and "hex:" and "hex(n):" give raw bytes.
 * `ValueLineText` goes the other way: quoted text only when it reproduces the bytes exactly, then
 * dword, else hex wrapped over continued lines. The `dataOffset` it reports lets a caller keep
 * every byte of a line before its data.
 */
#include "os/RegistrySyntax.h"

#include "os/RegistryText.h"

namespace os {
namespace {

// Long hex values wrap as the registry editor wraps them, so that exported
// and hand-edited files look alike.
constexpr int kHexLineWidth = 76;

// A quoted text with \\ and \" escapes, starting at pos (the opening quote);
// pos ends behind the closing quote. No other escape exists in REGEDIT4.
std::optional<QByteArray> readQuoted(QByteArrayView line, qsizetype& pos)
{
    if (pos >= line.size() || line.at(pos) != '"')
        return std::nullopt;
    QByteArray text;
    for (qsizetype i = pos + 1; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c == '"') {
            pos = i + 1;
            return text;
        }
        if (c == '\\') {
            if (i + 1 >= line.size() || (line.at(i + 1) != '\\' && line.at(i + 1) != '"'))
                return std::nullopt;
            text.append(line.at(++i));
            continue;
        }
        text.append(c);
    }
    // No closing quote on the line: not a quoted text.
    return std::nullopt;
}

QByteArray quoted(const QByteArray& text)
{
    QByteArray out("\"");
    for (const char c : text) {
        if (c == '\\' || c == '"')
            out.append('\\');
        out.append(c);
    }
    out.append('"');
    return out;
}

std::optional<uint32_t> readHexNumber(QByteArrayView text)
{
    const QByteArrayView digits = text.trimmed();
    // More than 8 digits cannot fit in 32 bits, so such input is refused before the number is
    // converted.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    bool ok = false;
    const uint32_t value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QByteArray> readHexBytes(QByteArrayView text)
{
    QByteArray bytes;
    // A bare "hex:" gives a value of zero bytes.
    if (text.trimmed().isEmpty())
        return bytes;
    qsizetype start = 0;
    // The `<=` lets a trailing comma produce an empty last piece, which fails. With "01,02," the
    // pieces are "01", "02" and "", so the result is nothing.
    while (start <= text.size()) {
        qsizetype comma = text.indexOf(',', start);
        if (comma < 0)
            comma = text.size();
        const QByteArrayView digits = text.sliced(start, comma - start).trimmed();
        // Each byte takes one or two hex digits.
        if (digits.isEmpty() || digits.size() > 2)
            return std::nullopt;
        bool ok = false;
        const uint value = digits.toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        bytes.append(static_cast<char>(value));
        start = comma + 1;
    }
    return bytes;
}

struct ParsedData {
    uint32_t type = REG_NONE;
    QByteArray data;
};

std::optional<ParsedData> readData(QByteArrayView text)
{
    if (text.startsWith('"')) {
        qsizetype pos = 0;
        const auto value = readQuoted(text, pos);
        // Text after the closing quote is refused, as is an embedded zero, so the appended zero is
        // the only one in the data.
        if (!value || !text.sliced(pos).trimmed().isEmpty() || value->contains('\0'))
            return std::nullopt;
        return ParsedData { REG_SZ, *value + QByteArray(1, '\0') };
    }
    if (text.startsWith("dword:")) {
        const auto number = readHexNumber(text.sliced(6));
        if (!number)
            return std::nullopt;
        QByteArray data(4, '\0');
        // The bytes are stored low byte first: dword:12345678 gives 78 56 34 12.
        for (int i = 0; i < 4; ++i)
            data[i] = static_cast<char>((*number >> (8 * i)) & 0xFF);
        return ParsedData { REG_DWORD, data };
    }
    uint32_t type = REG_BINARY;
    qsizetype colon = -1;
    if (text.startsWith("hex:")) {
        // `colon` is the index of the ':'. For "hex(7):" the ')' is at 5, so `colon` is 6 and the
        // type digits are "7".
        colon = 3;
    } else if (text.startsWith("hex(")) {
        const qsizetype close = text.indexOf("):");
        if (close < 0)
            return std::nullopt;
        const auto number = readHexNumber(text.sliced(4, close - 4));
        if (!number)
            return std::nullopt;
        type = *number;
        colon = close + 1;
    } else {
        return std::nullopt;
    }
    const auto bytes = readHexBytes(text.sliced(colon + 1));
    if (!bytes)
        return std::nullopt;
    return ParsedData { type, *bytes };
}

// A REG_SZ is written as a quoted text when that text gives back exactly its
// bytes: one final zero, no other zero, no control character, valid UTF-8.
bool fitsQuotedText(uint32_t type, const QByteArray& data)
{
    if (type != REG_SZ || data.isEmpty() || !data.endsWith('\0'))
        return false;
    const QByteArray text = data.chopped(1);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    // Decoding and re-encoding must give back the same bytes, or a quoted line could not store the
    // value as it is.
    return TextFromUtf8(text).toUtf8() == text;
}

QByteArray hexData(QByteArray line, const QByteArray& data, const QByteArray& lineBreak)
{
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        // Each byte is written as two lowercase hex digits.
        line.append(QByteArray(1, data.at(i)).toHex());
        if (i + 1 == data.size())
            break;
        line.append(',');
        // Once a line passes 76 characters after a comma, it ends in ",\" so the parser joins the
        // next line. That next line starts with two blanks.
        if (line.size() - lineStart > kHexLineWidth) {
            line.append('\\' + lineBreak);
            lineStart = line.size();
            line.append("  ");
        }
    }
    return line;
}

} // namespace

bool IsRegistryHeader(QByteArrayView line)
{
    return line == "REGEDIT4" || line == "Windows Registry Editor Version 5.00";
}

std::optional<QByteArrayView> ReadSectionLine(QByteArrayView line)
{
    // A "[-" line marks a key to delete in this format, so it opens no section.
    if (!line.startsWith('[') || !line.endsWith(']') || line.startsWith("[-"))
        return std::nullopt;
    const QByteArrayView path = line.sliced(1, line.size() - 2);
    // Doubled, leading or trailing backslashes would make empty parts, so such lines are refused
    // and every part stays non-empty.
    if (path.isEmpty() || path.indexOf("\\\\") >= 0 || path.startsWith('\\') || path.endsWith('\\'))
        return std::nullopt;
    return path;
}

std::optional<RegistryValueLine> ReadValueLine(QByteArrayView line)
{
    RegistryValueLine value;
    qsizetype pos = 0;
    if (line.startsWith('@')) {
        pos = 1;
    } else {
        const auto quotedName = readQuoted(line, pos);
        if (!quotedName)
            return std::nullopt;
        value.name = TextFromUtf8(*quotedName);
    }
    while (pos < line.size() && (line.at(pos) == ' ' || line.at(pos) == '\t'))
        ++pos;
    if (pos >= line.size() || line.at(pos) != '=')
        return std::nullopt;
    ++pos;
    while (pos < line.size() && (line.at(pos) == ' ' || line.at(pos) == '\t'))
        ++pos;
    const auto data = readData(line.sliced(pos).trimmed());
    if (!data)
        return std::nullopt;
    value.type = data->type;
    value.data = data->data;
    // `pos` counts from the start of the line, past the blanks around "=", so a rewrite can keep
    // the line's own prefix.
    value.dataOffset = pos;
    return value;
}

QByteArray ValueLinePrefix(const QString& name)
{
    // The empty name is the key's default value, written as @.
    return (name.isEmpty() ? QByteArray("@") : quoted(name.toUtf8())) + '=';
}

QByteArray ValueLineText(const QByteArray& prefix, uint32_t type, const QByteArray& data, const QByteArray& lineBreak)
{
    if (fitsQuotedText(type, data))
        return prefix + quoted(data.chopped(1));
    if (type == REG_DWORD && data.size() == 4) {
        uint32_t number = 0;
        // The four bytes are read back low byte first: 01 00 00 00 gives "dword:00000001".
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | static_cast<unsigned char>(data.at(i));
        return prefix + "dword:" + QByteArray::number(number, 16).rightJustified(8, '0');
    }
    // Any other type, including a REG_SZ that failed the quoted-text test, is written as "hex(n):"
    // with n in hex, for example "hex(1):".
    const QByteArray tag = type == REG_BINARY ? QByteArray("hex:") : "hex(" + QByteArray::number(type, 16) + "):";
    return hexData(prefix + tag, data, lineBreak);
}

QStringList RegistryPathParts(const QString& path)
{
    // Empty parts are dropped, so "\Software\" gives only "Software".
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

} // namespace os
