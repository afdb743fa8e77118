#include "os/RegistryFile.h"

#include "os/RegistryKeyPath.h"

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

// One pass over the text that decodes nothing: section lines are only
// marked, and keys and values are looked for when asked for, each in one
// more pass. Every step stays linear in the file's size, whatever its shape.
void RegistryDocument::index()
{
    m_sections.clear();
    m_joinedPaths.clear();
    m_hasHeader = false;
    m_lineBreak = "\n";
    m_contentEnd = 0;
    bool blank = true;
    Section* section = nullptr;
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
            if (section)
                section->bodyEnd = line.first.begin;
            section = nullptr;
            if (auto path = ReadSectionLine(line.text)) {
                if (line.last.begin != line.first.begin) {
                    m_joinedPaths.push_back(path->toByteArray());
                    path = m_joinedPaths.back();
                }
                section = &m_sections.emplace_back(Section { *path, pos, m_text.size(), pos });
            }
            continue;
        }
        if (section)
            section->insertAt = pos;
    }
    m_canChange = m_reversible && (m_hasHeader || blank);
}

RegistryDocument::KeyMatch RegistryDocument::match(const QStringList& parts) const
{
    const RegistryKeyPath wanted(parts);
    KeyMatch found;
    for (int i = 0; i < static_cast<int>(m_sections.size()); ++i) {
        const RegistryKeyPath::Shared shared = wanted.shared(m_sections[i].path);
        // The first section to hold k parts is also the first to hold fewer.
        for (; found.depth < shared.parts; ++found.depth)
            found.firstWith.push_back(i);
        if (shared.whole)
            found.own.push_back(i);
    }
    return found;
}

QString RegistryDocument::spelled(const KeyMatch& match, int parts) const
{
    QStringList spelling;
    for (int k = 0; k < parts; ++k)
        spelling.append(SectionPathPart(m_sections[match.firstWith[k]].path, k));
    return spelling.join(QLatin1Char('\\'));
}

std::optional<RegistryDocument::StoredValue> RegistryDocument::findStored(const KeyMatch& match, const QString& name) const
{
    std::optional<StoredValue> found;
    QByteArray joined;
    for (const int index : match.own) {
        const Section& section = m_sections[index];
        for (qsizetype pos = section.bodyBegin; pos < section.bodyEnd;) {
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

void RegistryDocument::insertLines(qsizetype at, QByteArray lines)
{
    if (at > 0) {
        const qsizetype begin = at >= 2 ? m_text.lastIndexOf('\n', at - 2) + 1 : 0;
        // A line left dangling at the end of the file by ",\" would go on
        // into the new lines; a blank line ends it, as the parser reads it.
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
    const QStringList parts = RegistryPathParts(path);
    const KeyMatch found = match(parts);
    if (parts.isEmpty() || found.depth < parts.size())
        return std::nullopt;
    return spelled(found, found.depth);
}

std::optional<RegistryValue> RegistryDocument::findValue(const QString& keyPath, const QString& name) const
{
    const auto found = findStored(match(RegistryPathParts(keyPath)), name);
    if (!found)
        return std::nullopt;
    return found->value;
}

bool RegistryDocument::createKey(const QString& path)
{
    const QStringList parts = RegistryPathParts(path);
    if (!m_canChange || parts.isEmpty())
        return false;
    KeyMatch found = match(parts);
    if (found.depth == parts.size())
        return false;
    if (!m_hasHeader) {
        // An empty file: it starts as a new one.
        m_text = "REGEDIT4\n\n";
        index();
    }
    // A key found in another letter case keeps its own spelling.
    QString spelling = spelled(found, found.depth);
    QByteArray lines;
    for (qsizetype i = found.depth; i < parts.size(); ++i) {
        spelling = spelling.isEmpty() ? parts.at(i) : spelling + QLatin1Char('\\') + parts.at(i);
        lines += m_lineBreak + '[' + spelling.toUtf8() + ']' + m_lineBreak;
    }
    insertLines(m_contentEnd, lines);
    index();
    return true;
}

void RegistryDocument::setValue(const QString& keyPath, const QString& name, uint32_t type, const QByteArray& data)
{
    const QStringList parts = RegistryPathParts(keyPath);
    const KeyMatch found = match(parts);
    if (!m_canChange || parts.isEmpty() || found.depth < parts.size())
        return;
    if (const auto old = findStored(found, name)) {
        // The line keeps everything before its data: its indent, the name as
        // spelled there and the blanks around "=".
        const QByteArray prefix
            = old->dataBegin >= 0 ? m_text.mid(old->begin, old->dataBegin - old->begin) : ValueLinePrefix(old->value.name);
        m_text.replace(old->begin, old->end - old->begin, ValueLineText(prefix, type, data, m_lineBreak));
    } else {
        const QByteArray line = ValueLineText(ValueLinePrefix(name), type, data, m_lineBreak) + m_lineBreak;
        if (!found.own.empty())
            insertLines(m_sections[found.own.back()].insertAt, line);
        else
            insertLines(m_contentEnd, m_lineBreak + '[' + spelled(found, found.depth).toUtf8() + ']' + m_lineBreak + line);
    }
    index();
}

} // namespace os
