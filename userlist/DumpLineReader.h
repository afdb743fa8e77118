#pragma once

#include "platform/WorkFolder.h"

#include <QFile>

#include <string>
#include <string_view>
#include <vector>

namespace userlist {

// Reads a dump file line by line. A line ends with a carriage return and a
// line feed, a carriage return alone, or a line feed alone; the break is not
// part of the line. A last line without a break is a line too, and a break
// at the very end starts no further line. Lines of any length and any bytes
// are read; the file is read in chunks, never whole.
class DumpLineReader final {
public:
    // Opens for reading, or for reading and writing (creating a missing
    // file). False when the file cannot be opened.
    bool openFile(const QString& path, QIODevice::OpenMode mode = QIODevice::ReadOnly);
    // The same for the file of that name in the work folder, opened as
    // platform::OpenWorkFile opens it.
    bool openFile(const platform::WorkFolder& folder, const QString& name, QIODevice::OpenMode mode = QIODevice::ReadOnly);
    void close();

    // The next line, valid until the next call; false at the end of the file
    // (or when it cannot be read further).
    bool next(std::string_view& line);

private:
    bool opened(bool success);
    bool fill();

    QFile m_file;
    std::vector<char> m_chunk;
    size_t m_pos = 0;
    size_t m_end = 0;
    bool m_eof = false;
    bool m_skipLineFeed = false; // the last line ended with a carriage return
    std::string m_long; // a line that runs over the end of a chunk
    struct Break {
        char byte;
        bool known = false;
        size_t at = 0; // in the chunk; its end when there is none
    };
    Break m_carriageReturn { '\r' };
    Break m_lineFeed { '\n' };
};

} // namespace userlist
