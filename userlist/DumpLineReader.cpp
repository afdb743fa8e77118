/*
 * Splits a file into lines by reading 256 KB chunks into m_chunk and scanning them for CR and LF.
 * next() returns a view directly into the chunk when a line lies entirely inside it, and copies
 * into m_long only when a line runs past the chunk's end; either view lasts until the next call. A
 * line ending in CR sets m_skipLineFeed, so an LF right after it is dropped, even at the start of
 * the next chunk, instead of ending an empty line. close() resets all reading state, and fill()
 * reads nothing from a closed file.
 */
#include "userlist/DumpLineReader.h"

#include <algorithm>
#include <cstring>

namespace userlist {
namespace {

constexpr size_t kChunkSize = 256 * 1024;

} // namespace

bool DumpLineReader::openFile(const QString& path, QIODevice::OpenMode mode)
{
    close();
    m_file.setFileName(path);
    return opened(m_file.open(mode));
}

bool DumpLineReader::openFile(const platform::WorkFolder& folder, const QString& name, QIODevice::OpenMode mode)
{
    close();
    return opened(platform::OpenWorkFile(folder, name, mode, m_file));
}

bool DumpLineReader::opened(bool success)
{
    // The chunk buffer is sized only after a successful open, so a failed open allocates nothing.
    if (success)
        m_chunk.resize(kChunkSize);
    return success;
}

void DumpLineReader::close()
{
    m_file.close();
    m_pos = m_end = 0;
    m_carriageReturn.known = m_lineFeed.known = false;
    m_eof = false;
    m_skipLineFeed = false;
    m_long.clear();
}

bool DumpLineReader::fill()
{
    if (m_eof || !m_file.isOpen())
        return false;
    const qint64 got = m_file.read(m_chunk.data(), static_cast<qint64>(m_chunk.size()));
    if (got <= 0) {
        m_eof = true;
        return false;
    }
    m_pos = 0;
    m_end = static_cast<size_t>(got);
    // Break positions found in the old chunk mean nothing in the new one.
    m_carriageReturn.known = m_lineFeed.known = false;
    return true;
}

bool DumpLineReader::next(std::string_view& line)
{
    m_long.clear();
    bool spansChunks = false;
    for (;;) {
        if (m_pos == m_end && !fill()) {
            // The end of the file: what was read since the last break is
            // the last line, unless nothing was.
            if (!spansChunks || m_long.empty())
                return false;
            line = m_long;
            return true;
        }
        if (m_skipLineFeed) {
            m_skipLineFeed = false;
            if (m_chunk[m_pos] == '\n') {
                ++m_pos;
                continue;
            }
        }
        const char* begin = m_chunk.data() + m_pos;
        const char* end = m_chunk.data() + m_end;
        const char* p = end;
        // The next break of each kind is looked for once and kept until the
        // reading passes it, so no byte is searched twice.
        for (Break* found : { &m_carriageReturn, &m_lineFeed }) {
            // A position is searched again only once reading has passed it. For "ab\r\n" the CR is
            // at 2 and the LF at 3: "ab" is returned with m_pos 3, and the next call skips the LF.
            if (!found->known || found->at < m_pos) {
                const void* hit = std::memchr(begin, found->byte, m_end - m_pos);
                found->at = hit ? static_cast<size_t>(static_cast<const char*>(hit) - m_chunk.data()) : m_end;
                found->known = true;
            }
            p = std::min<const char*>(p, m_chunk.data() + found->at);
        }
        // No break is left before the chunk's end, so the rest is saved and reading goes on with
        // the next chunk.
        if (p == end) {
            m_long.append(begin, end);
            spansChunks = true;
            m_pos = m_end;
            continue;
        }
        m_skipLineFeed = *p == '\r';
        m_pos = static_cast<size_t>(p - m_chunk.data()) + 1;
        if (spansChunks) {
            m_long.append(begin, p);
            line = m_long;
        } else {
            line = std::string_view(begin, static_cast<size_t>(p - begin));
        }
        return true;
    }
}

} // namespace userlist
