/*
 * Compares a wanted key path, case-folded once at construction, with raw UTF-8 section paths
 * without decoding them. When every folded part is ASCII, `shared` walks both paths byte by byte,
 * lowers only A to Z and counts each backslash as one finished part. Any section byte at or above
 * 0x80 falls back to `sharedByText`, which decodes and folds one part at a time. `SectionPathPart`
 * decodes a single part of a section path to spell it.
 */
#include "os/RegistryKeyPath.h"

#include "os/RegistryText.h"

namespace os {

RegistryKeyPath::RegistryKeyPath(const QStringList& parts)
{
    for (const QString& part : parts)
        m_folded.append(part.toCaseFolded());
    const QString joined = m_folded.join(QLatin1Char('\\'));
    for (const QChar c : joined)
        m_isAscii = m_isAscii && c.unicode() < 0x80;
    if (m_isAscii)
        m_ascii = joined.toLatin1();
}

RegistryKeyPath::Shared RegistryKeyPath::shared(QByteArrayView section) const
{
    if (!m_isAscii)
        return sharedByText(section);
    const qsizetype wanted = m_ascii.size();
    int parts = 0;
    for (qsizetype i = 0;; ++i) {
        const bool wantedEnds = i == wanted;
        const bool sectionEnds = i == section.size();
        if (wantedEnds && sectionEnds)
            return { size(), true };
        // The section is longer. If its next byte is a backslash, all wanted parts match.
        // Otherwise its part only starts like ours: wanted "a\b" against section "a\bc" gives 1.
        if (wantedEnds)
            return { section.at(i) == '\\' ? size() : parts, false };
        // The section's last part matched in full only when the wanted path goes on with a
        // backslash: section "a" against wanted "a\b" gives 1.
        if (sectionEnds)
            return { m_ascii.at(i) == '\\' ? parts + 1 : parts, false };
        const auto c = static_cast<unsigned char>(section.at(i));
        // Other text may fold to ASCII (the Kelvin sign to "k"): compared as
        // text.
        if (c >= 0x80)
            return sharedByText(section);
        const char folded = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        // A mismatch counts only the parts finished before it.
        if (folded != m_ascii.at(i))
            return { parts, false };
        if (c == '\\')
            ++parts;
    }
}

RegistryKeyPath::Shared RegistryKeyPath::sharedByText(QByteArrayView section) const
{
    qsizetype begin = 0;
    for (int same = 0; same < size(); ++same) {
        qsizetype end = section.indexOf('\\', begin);
        const bool last = end < 0;
        if (last)
            end = section.size();
        if (TextFromUtf8(section.sliced(begin, end - begin)).toCaseFolded() != m_folded.at(same))
            return { same, false };
        // The section's last part matched; it names this key only if it is also our last part.
        if (last)
            return { same + 1, same + 1 == size() };
        begin = end + 1;
    }
    // Every wanted part matched but the section goes deeper, so it is not this key.
    return { size(), false };
}

QString SectionPathPart(QByteArrayView section, int index)
{
    qsizetype begin = 0;
    for (; index > 0; --index)
        begin = section.indexOf('\\', begin) + 1;
    qsizetype end = section.indexOf('\\', begin);
    if (end < 0)
        end = section.size();
    return TextFromUtf8(section.sliced(begin, end - begin));
}

} // namespace os
