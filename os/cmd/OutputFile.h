#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace os {

// The file that takes a command's standard output. As a command interpreter
// does, it is made, or emptied, before the command starts; but it receives
// the output only when the command has succeeded and every byte has been
// stored. Until then the output collects in a hidden file beside it, which
// then takes its place in one rename: a reader finds the file either empty
// or whole, never cut short, whatever stops the command or the interpreter.
//
// The file's folder is opened once and every step works inside it; no step
// follows a link in the file's place.
class OutputFile final {
public:
    OutputFile() = default;
    ~OutputFile(); // the hidden file goes unless it has taken the place
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the file, or empties it: 0, or the error number (ELOOP when a
    // link stands in its place, EINVAL when anything else but a plain file).
    int create(const QString& path);

    // Makes the hidden file that collects the output: 0 or the error number.
    int begin();

    // Adds bytes to the collected output: 0 or the error number.
    int append(const char* data, std::size_t size);

    // Stores the collected output and puts it in the file's place: 0 or the
    // error number, after which the file stays as create() left it.
    int commit();

private:
    void discard();

    int m_folder = -1;
    QByteArray m_name; // the file's name in its folder
    QByteArray m_hiddenName;
    int m_hidden = -1;
};

} // namespace os
