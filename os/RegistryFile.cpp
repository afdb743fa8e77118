#include "os/RegistryFile.h"

#include <optional>

namespace os {
namespace {

// Long hex values wrap as the registry editor wraps them, so that exported
// and hand-edited files look alike.
constexpr int kHexLineWidth = 76;

QString joinPath(const QStringList& parts)
{
    return parts.join(QLatin1Char('\\'));
}

bool samePath(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A quoted text with \\ and \" escapes, starting at pos (the opening quote);
// pos ends behind the closing quote. No other escape exists in REGEDIT4.
std::optional<QByteArray> readQuoted(const QByteArray& line, qsizetype& pos)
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

std::optional<uint32_t> readHexNumber(const QByteArray& text)
{
    const QByteArray digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    bool ok = false;
    const uint32_t value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QByteArray> readHexBytes(const QByteArray& text)
{
    QByteArray bytes;
    if (text.trimmed().isEmpty())
        return bytes;
    for (const QByteArray& item : text.split(',')) {
        const QByteArray digits = item.trimmed();
        if (digits.isEmpty() || digits.size() > 2)
            return std::nullopt;
        bool ok = false;
        const uint value = digits.toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

struct ParsedData {
    uint32_t type = REG_NONE;
    QByteArray data;
};

std::optional<ParsedData> readData(const QByteArray& text)
{
    if (text.startsWith('"')) {
        qsizetype pos = 0;
        const auto value = readQuoted(text, pos);
        if (!value || !text.mid(pos).trimmed().isEmpty() || value->contains('\0'))
            return std::nullopt;
        return ParsedData { REG_SZ, *value + QByteArray(1, '\0') };
    }
    if (text.startsWith("dword:")) {
        const auto number = readHexNumber(text.mid(6));
        if (!number)
            return std::nullopt;
        QByteArray data(4, '\0');
        for (int i = 0; i < 4; ++i)
            data[i] = static_cast<char>((*number >> (8 * i)) & 0xFF);
        return ParsedData { REG_DWORD, data };
    }
    uint32_t type = REG_BINARY;
    qsizetype colon = -1;
    if (text.startsWith("hex:")) {
        colon = 3;
    } else if (text.startsWith("hex(")) {
        const qsizetype close = text.indexOf("):");
        if (close < 0)
            return std::nullopt;
        const auto number = readHexNumber(text.mid(4, close - 4));
        if (!number)
            return std::nullopt;
        type = *number;
        colon = close + 1;
    } else {
        return std::nullopt;
    }
    const auto bytes = readHexBytes(text.mid(colon + 1));
    if (!bytes)
        return std::nullopt;
    return ParsedData { type, *bytes };
}

// A REG_SZ is written as a quoted text when that text gives back exactly its
// bytes: one final zero, no other zero, no control character, valid UTF-8.
bool fitsQuotedText(const RegistryValue& value)
{
    if (value.type != REG_SZ || value.data.isEmpty() || !value.data.endsWith('\0'))
        return false;
    const QByteArray text = value.data.chopped(1);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    return QString::fromUtf8(text).toUtf8() == text;
}

QByteArray hexData(QByteArray line, const QByteArray& data)
{
    for (qsizetype i = 0; i < data.size(); ++i) {
        line.append(QByteArray(1, data.at(i)).toHex());
        if (i + 1 == data.size())
            break;
        line.append(',');
        const qsizetype lineStart = line.lastIndexOf('\n') + 1;
        if (line.size() - lineStart > kHexLineWidth)
            line.append("\\\n  ");
    }
    return line;
}

QByteArray valueLine(const RegistryValue& value)
{
    QByteArray line = value.name.isEmpty() ? QByteArray("@") : quoted(value.name.toUtf8());
    line.append('=');
    if (fitsQuotedText(value))
        return line + quoted(value.data.chopped(1));
    if (value.type == REG_DWORD && value.data.size() == 4) {
        uint32_t number = 0;
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | static_cast<unsigned char>(value.data.at(i));
        return line + "dword:" + QByteArray::number(number, 16).rightJustified(8, '0');
    }
    line.append(value.type == REG_BINARY ? QByteArray("hex:") : "hex(" + QByteArray::number(value.type, 16) + "):");
    return hexData(line, value.data);
}

// Lines of the buffer with the continuations of long hex values joined.
QList<QByteArray> logicalLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    QByteArray pending;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!pending.isEmpty())
            line = pending + line.trimmed();
        pending.clear();
        const QByteArray trimmed = line.trimmed();
        if (trimmed.endsWith(",\\")) {
            pending = trimmed.chopped(1);
            continue;
        }
        lines.append(line);
    }
    if (!pending.isEmpty())
        lines.append(pending);
    return lines;
}

} // namespace

QStringList RegistryPathParts(const QString& path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

RegistryDocument RegistryDocument::parse(const QByteArray& bytes)
{
    RegistryDocument document;
    QList<QByteArray> lines = logicalLines(bytes);
    qsizetype index = 0;
    while (index < lines.size() && lines.at(index).trimmed().isEmpty())
        ++index;
    if (index == lines.size())
        return document;
    QByteArray header = lines.at(index).trimmed();
    if (header.startsWith("\xEF\xBB\xBF"))
        header.remove(0, 3);
    if (header != "REGEDIT4")
        return document;

    std::optional<QString> section;
    for (++index; index < lines.size(); ++index) {
        const QByteArray line = lines.at(index).trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            section.reset();
            // "[-...]" deletes a key on import; a stored file has nothing to delete.
            if (!line.endsWith(']') || line.startsWith("[-"))
                continue;
            const QString path = QString::fromUtf8(line.mid(1, line.size() - 2));
            if (path.isEmpty() || path.contains(QLatin1String("\\\\")) || path.startsWith(QLatin1Char('\\'))
                || path.endsWith(QLatin1Char('\\')))
                continue;
            document.createKey(path);
            section = joinPath(RegistryPathParts(path));
            continue;
        }
        if (!section)
            continue;
        QString name;
        qsizetype pos = 0;
        if (line.startsWith('@')) {
            pos = 1;
        } else {
            const auto quotedName = readQuoted(line, pos);
            if (!quotedName)
                continue;
            name = QString::fromUtf8(*quotedName);
        }
        while (pos < line.size() && (line.at(pos) == ' ' || line.at(pos) == '\t'))
            ++pos;
        if (pos >= line.size() || line.at(pos) != '=')
            continue;
        const auto data = readData(line.mid(pos + 1).trimmed());
        if (!data)
            continue;
        document.setValue(*section, name, data->type, data->data);
    }
    return document;
}

QByteArray RegistryDocument::serialize() const
{
    QByteArray out("REGEDIT4\n");
    for (const RegistryKey& key : m_keys) {
        out.append("\n[" + key.path.toUtf8() + "]\n");
        for (const RegistryValue& value : key.values)
            out.append(valueLine(value) + '\n');
    }
    out.append('\n');
    return out;
}

RegistryKey* RegistryDocument::findKey(const QString& path)
{
    const QString wanted = joinPath(RegistryPathParts(path));
    for (RegistryKey& key : m_keys) {
        if (samePath(key.path, wanted))
            return &key;
    }
    return nullptr;
}

const RegistryKey* RegistryDocument::findKey(const QString& path) const
{
    return const_cast<RegistryDocument*>(this)->findKey(path);
}

bool RegistryDocument::createKey(const QString& path)
{
    bool made = false;
    QString current;
    for (const QString& part : RegistryPathParts(path)) {
        const QString wanted = current.isEmpty() ? part : current + QLatin1Char('\\') + part;
        if (const RegistryKey* found = findKey(wanted)) {
            // A key found in another letter case keeps its own spelling.
            current = found->path;
            continue;
        }
        m_keys.push_back({ wanted, {} });
        current = wanted;
        made = true;
    }
    return made;
}

void RegistryDocument::setValue(const QString& keyPath, const QString& name, uint32_t type, const QByteArray& data)
{
    RegistryKey* key = findKey(keyPath);
    if (!key)
        return;
    for (RegistryValue& value : key->values) {
        if (value.name.compare(name, Qt::CaseInsensitive) == 0) {
            value.type = type;
            value.data = data;
            return;
        }
    }
    key->values.push_back({ name, type, data });
}

const RegistryValue* RegistryDocument::findValue(const RegistryKey& key, const QString& name)
{
    for (const RegistryValue& value : key.values) {
        if (value.name.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

} // namespace os
