#pragma once

#include "os/RegistrySyntax.h"
#include "os/RegistryText.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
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
    // The lines of one section behind its section line, as offsets into the
    // text.
    struct Span {
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    // Keys form a tree; a key is found by its parent and its folded name.
    struct Key {
        QString name;
        int parent = -1;
        // Where a value added to the key goes: behind the last line of its
        // last section that is neither blank nor a comment. -1 when the key
        // has no section of its own.
        qsizetype insertAt = -1;
        std::vector<Span> sections;
    };
    struct Name {
        int parent = -1;
        QString folded;
        bool operator==(const Name& other) const = default;
        friend size_t qHash(const Name& name, size_t seed) { return qHashMulti(seed, name.parent, name.folded); }
    };
    struct StoredValue {
        RegistryValue value;
        qsizetype begin = 0; // start of its first line
        qsizetype end = 0; // end of its last line, before the line break
        qsizetype dataBegin = -1; // where its data starts; -1 when not on the first line
    };

    // Values are parsed only in the sections of the key asked about.
    std::optional<StoredValue> findStored(int node, const QString& name) const;
    void index();
    int findNode(const QStringList& parts) const;
    int makeNode(const QStringList& parts);
    QString pathOf(int node) const;
    void insertLines(qsizetype at, QByteArray lines);

    QByteArray m_text;
    RegistryEncoding m_encoding = RegistryEncoding::Plain;
    bool m_reversible = true;
    bool m_canChange = true;
    bool m_hasHeader = false;
    QByteArray m_lineBreak = "\n";
    qsizetype m_contentEnd = 0; // behind the last line that is not blank
    std::vector<Key> m_keys;
    QHash<Name, int> m_children;
};

} // namespace os
