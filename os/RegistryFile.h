#pragma once

#include "os/RegistrySyntax.h"
#include "os/RegistryText.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// The registry keys of a user kept as a text file in the registry editor's
// export format, which administrators export, read, edit and import. The
// document is the file's text: a change rewrites the one line of the value it
// sets, or adds lines, and leaves every other byte of the file as it was, so
// comments, lines it does not understand and values of any type survive.
// Parsing and writing work on byte buffers; the file is the caller's
// business.
namespace os {

struct RegistryValue {
    QString name; // empty for the key's default value ("@")
    uint32_t type = REG_NONE;
    QByteArray data;
};

// Names of keys and values are matched without regard to letter case, and
// keep the case they were made in. Reading is linear in the file's size.
class RegistryDocument final {
public:
    // What cannot be parsed reads as missing: a buffer without a header gives
    // an empty document, a line that makes no sense is skipped (and kept).
    static RegistryDocument parse(const QByteArray& bytes);
    QByteArray serialize() const;

    // False when a changed document could not give back the rest of the file
    // byte for byte: an encoding it does not write, or content that is not a
    // registry file. Such a file must be left alone; the changes below do
    // nothing on it. An empty file can be changed.
    bool canChange() const { return m_canChange; }

    // The key's full path as the file spells it; nothing when it is missing.
    // A section implies the keys above it.
    std::optional<QString> findKey(const QString& path) const;
    // The value's last line in the key's sections, which is the one an import
    // would leave; nothing when there is none that can be parsed.
    std::optional<RegistryValue> findValue(const QString& keyPath, const QString& name) const;

    // Finds the key or makes it, with each missing key above it, each in a
    // section of its own at the end of the file; true when anything was made.
    bool createKey(const QString& path);
    // Rewrites the line of the value where the file holds it (its last one,
    // which is the one that counts), else adds it to the key's last section.
    // The key must exist.
    void setValue(const QString& keyPath, const QString& name, uint32_t type, const QByteArray& data);

private:
    // A usable section line and the lines behind it, up to the next section
    // line, as offsets into the text.
    struct Section {
        QByteArrayView path; // into the text, or into m_joinedPaths
        qsizetype bodyBegin = 0;
        qsizetype bodyEnd = 0;
        // Where a value added to the key goes: behind the last line of the
        // section that is neither blank nor a comment.
        qsizetype insertAt = 0;
    };
    // What the file holds of a key path.
    struct KeyMatch {
        int depth = 0; // leading parts of the path that the file holds
        std::vector<int> firstWith; // [k]: the first section holding k + 1 parts of it
        std::vector<int> own; // the key's own sections, in the file's order
    };
    struct StoredValue {
        RegistryValue value;
        qsizetype begin = 0; // start of its first line
        qsizetype end = 0; // end of its last line, before the line break
        qsizetype dataBegin = -1; // where its data starts; -1 when not on the first line
    };

    void index();
    KeyMatch match(const QStringList& parts) const;
    // The first parts of a matched path as the file spells them: each as the
    // first section that holds it does.
    QString spelled(const KeyMatch& match, int parts) const;
    // Values are parsed only in the sections of the key asked about.
    std::optional<StoredValue> findStored(const KeyMatch& match, const QString& name) const;
    void insertLines(qsizetype at, QByteArray lines);

    QByteArray m_text;
    RegistryEncoding m_encoding = RegistryEncoding::Plain;
    bool m_reversible = true;
    bool m_canChange = true;
    bool m_hasHeader = false;
    QByteArray m_lineBreak = "\n";
    qsizetype m_contentEnd = 0; // behind the last line that is not blank
    std::vector<Section> m_sections;
    // Section lines joined from continued lines, which the text does not
    // hold as one piece.
    std::deque<QByteArray> m_joinedPaths;
};

} // namespace os
