#include "os/RegistryFile.h"

namespace os {
namespace {

// One line of the text as it stands in the file.
struct PhysicalLine {
    qsizetype begin = 0;
    qsizetype contentEnd = 0; // before its line break
    qsizetype end = 0; // behind its line break
};

PhysicalLine lineAt(const QByteArray& text, qsizetype pos)
{
    const qsizetype lineFeed = text.indexOf('\n', pos);
    PhysicalLine line { pos, lineFeed < 0 ? text.size() : lineFeed, lineFeed < 0 ? text.size() : lineFeed + 1 };
    if (line.contentEnd > line.begin && text.at(line.contentEnd - 1) == '\r')
        --line.contentEnd;
    return line;
}

QByteArrayView trimmedContent(const QByteArray& text, const PhysicalLine& line)
{
    return QByteArrayView(text.constData() + line.begin, line.contentEnd - line.begin).trimmed();
}

// Long hex data goes on over lines that end in ",\". A comment never does,
// whatever it ends with: it would hide the line after it.
bool continues(QByteArrayView piece)
{
    return !piece.startsWith(';') && piece.endsWith(",\\");
}

// A line as the parser sees it: trimmed, with its continuations joined.
struct LogicalLine {
    PhysicalLine first;
    PhysicalLine last;
    QByteArrayView firstPiece; // the first line, trimmed
    QByteArrayView text; // into the file's text, or into joined
};

LogicalLine logicalLineAt(const QByteArray& text, qsizetype pos, QByteArray& joined)
{
    LogicalLine line;
    line.first = lineAt(text, pos);
    line.last = line.first;
    line.firstPiece = trimmedContent(text, line.first);
    line.text = line.firstPiece;
    if (!continues(line.firstPiece) || line.first.end >= text.size())
        return line;
    joined = line.firstPiece.chopped(1).toByteArray();
    for (;;) {
        line.last = lineAt(text, line.last.end);
        const QByteArrayView piece = trimmedContent(text, line.last);
        if (!continues(piece) || line.last.end >= text.size()) {
            joined.append(piece);
            break;
        }
        joined.append(piece.chopped(1));
    }
    line.text = joined;
    return line;
}

} // namespace

RegistryDocument RegistryDocument::parse(const QByteArray& bytes)
{
    RegistryDocument document;
    RegistryText decoded = DecodeRegistryText(bytes);
    document.m_text = std::move(decoded.text);
    document.m_encoding = decoded.encoding;
    document.m_reversible = decoded.reversible;
    document.index();
    return document;
}

QByteArray RegistryDocument::serialize() const
{
    return EncodeRegistryText(m_text, m_encoding);
}

// One pass over the text, which looks into no value: keys are found through
// a hash table and values only when asked for, so the pass stays linear
// however many keys and values the file holds.
void RegistryDocument::index()
{
    m_keys.clear();
    m_children.clear();
    m_hasHeader = false;
    m_lineBreak = "\n";
    m_contentEnd = 0;
    bool blank = true;
    int section = -1;
    QByteArray joined;
    for (qsizetype pos = 0; pos < m_text.size();) {
        const LogicalLine line = logicalLineAt(m_text, pos, joined);
        pos = line.last.end;
        if (line.text.isEmpty())
            continue;
        blank = false;
        if (!m_hasHeader) {
            // Only blank lines may come before the header; anything else is
            // not a registry file.
            if (!IsRegistryHeader(line.text))
                break;
            m_hasHeader = true;
            if (line.first.end - line.first.contentEnd == 2)
                m_lineBreak = "\r\n";
            m_contentEnd = pos;
            continue;
        }
        m_contentEnd = pos;
        if (line.text.startsWith(';'))
            continue;
        if (line.text.startsWith('[')) {
            if (section >= 0)
                m_keys[section].sections.back().end = line.first.begin;
            section = -1;
            if (const auto parts = ReadSectionLine(line.text)) {
                section = makeNode(*parts);
                m_keys[section].insertAt = pos;
                m_keys[section].sections.push_back({ pos, m_text.size() });
            }
            continue;
        }
        if (section >= 0)
            m_keys[section].insertAt = pos;
    }
    m_canChange = m_reversible && (m_hasHeader || blank);
}

std::optional<RegistryDocument::StoredValue> RegistryDocument::findStored(int node, const QString& name) const
{
    std::optional<StoredValue> found;
    QByteArray joined;
    for (const Span& span : m_keys[node].sections) {
        for (qsizetype pos = span.begin; pos < span.end;) {
            const LogicalLine line = logicalLineAt(m_text, pos, joined);
            pos = line.last.end;
            if (line.text.isEmpty() || line.text.startsWith(';'))
                continue;
            auto value = ReadValueLine(line.text);
            if (!value || value->name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // A value given twice takes its last line, as an import would.
            found = StoredValue { { value->name, value->type, value->data }, line.first.begin, line.last.contentEnd, -1 };
            const qsizetype firstLength
                = line.last.begin == line.first.begin ? line.firstPiece.size() : line.firstPiece.size() - 1;
            if (value->dataOffset < firstLength)
                found->dataBegin = (line.firstPiece.data() - m_text.constData()) + value->dataOffset;
        }
    }
    return found;
}

int RegistryDocument::findNode(const QStringList& parts) const
{
    int node = -1;
    for (const QString& part : parts) {
        node = m_children.value(Name { node, part.toCaseFolded() }, -1);
        if (node < 0)
            return -1;
    }
    return node;
}

int RegistryDocument::makeNode(const QStringList& parts)
{
    int node = -1;
    for (const QString& part : parts) {
        const Name name { node, part.toCaseFolded() };
        const auto found = m_children.constFind(name);
        if (found != m_children.cend()) {
            node = *found;
            continue;
        }
        m_keys.push_back({ part, node, -1, {} });
        node = static_cast<int>(m_keys.size() - 1);
        m_children.insert(name, node);
    }
    return node;
}

QString RegistryDocument::pathOf(int node) const
{
    QStringList parts;
    for (; node >= 0; node = m_keys[node].parent)
        parts.prepend(m_keys[node].name);
    return parts.join(QLatin1Char('\\'));
}

void RegistryDocument::insertLines(qsizetype at, QByteArray lines)
{
    if (at > 0) {
        const qsizetype begin = at >= 2 ? m_text.lastIndexOf('\n', at - 2) + 1 : 0;
        // A line left dangling at the end of the file by ",\" would go on
        // into the new lines; a blank line ends it, as it ends it today.
        if (continues(trimmedContent(m_text, lineAt(m_text, begin))))
            lines.prepend(m_lineBreak);
        // The file's last line may lack its line break.
        if (m_text.at(at - 1) != '\n')
            lines.prepend(m_lineBreak);
    }
    m_text.insert(at, lines);
}

std::optional<QString> RegistryDocument::findKey(const QString& path) const
{
    const int node = findNode(RegistryPathParts(path));
    if (node < 0)
        return std::nullopt;
    return pathOf(node);
}

std::optional<RegistryValue> RegistryDocument::findValue(const QString& keyPath, const QString& name) const
{
    const int node = findNode(RegistryPathParts(keyPath));
    if (node < 0)
        return std::nullopt;
    const auto found = findStored(node, name);
    if (!found)
        return std::nullopt;
    return found->value;
}

bool RegistryDocument::createKey(const QString& path)
{
    const QStringList parts = RegistryPathParts(path);
    if (!m_canChange || parts.isEmpty() || findNode(parts) >= 0)
        return false;
    if (!m_hasHeader) {
        // An empty file: it starts as a new one.
        m_text = "REGEDIT4\n\n";
        index();
    }
    int node = -1;
    qsizetype known = 0;
    for (; known < parts.size(); ++known) {
        const int child = m_children.value(Name { node, parts.at(known).toCaseFolded() }, -1);
        if (child < 0)
            break;
        node = child;
    }
    // A key found in another letter case keeps its own spelling.
    QString spelled = pathOf(node);
    QByteArray lines;
    for (qsizetype i = known; i < parts.size(); ++i) {
        spelled = spelled.isEmpty() ? parts.at(i) : spelled + QLatin1Char('\\') + parts.at(i);
        lines += m_lineBreak + '[' + spelled.toUtf8() + ']' + m_lineBreak;
    }
    insertLines(m_contentEnd, lines);
    index();
    return true;
}

void RegistryDocument::setValue(const QString& keyPath, const QString& name, uint32_t type, const QByteArray& data)
{
    const int node = m_canChange ? findNode(RegistryPathParts(keyPath)) : -1;
    if (node < 0)
        return;
    if (const auto found = findStored(node, name)) {
        // The line keeps everything before its data: its indent, the name as
        // spelled there and the blanks around "=".
        const StoredValue& old = *found;
        const QByteArray prefix
            = old.dataBegin >= 0 ? m_text.mid(old.begin, old.dataBegin - old.begin) : ValueLinePrefix(old.value.name);
        m_text.replace(old.begin, old.end - old.begin, ValueLineText(prefix, type, data, m_lineBreak));
    } else {
        const QByteArray line = ValueLineText(ValueLinePrefix(name), type, data, m_lineBreak) + m_lineBreak;
        if (m_keys[node].insertAt >= 0)
            insertLines(m_keys[node].insertAt, line);
        else
            insertLines(m_contentEnd, m_lineBreak + '[' + pathOf(node).toUtf8() + ']' + m_lineBreak + line);
    }
    index();
}

} // namespace os
