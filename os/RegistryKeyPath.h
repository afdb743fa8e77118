#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// A key path asked for, held against the key paths of section lines as they
// stand in the file, without decoding them: letter case is ignored, for
// ASCII byte by byte, for other text by its Unicode case folding. A file of
// many sections is thus searched in one quick pass, making nothing per
// section.
namespace os {

class RegistryKeyPath final {
public:
    // The parts of the path: none empty.
    explicit RegistryKeyPath(const QStringList& parts);

    int size() const { return static_cast<int>(m_folded.size()); }

    struct Shared {
        int parts = 0; // leading parts that both paths have
        bool whole = false; // the section names this very key
    };
    // Compares with the path of a section line (between "[" and "]").
    Shared shared(QByteArrayView section) const;

private:
    Shared sharedByText(QByteArrayView section) const;

    QStringList m_folded;
    QByteArray m_ascii; // the folded parts joined, when all are ASCII
    bool m_isAscii = true;
};

// One part of a section line's path (0 for the first), decoded.
QString SectionPathPart(QByteArrayView section, int index);

} // namespace os
