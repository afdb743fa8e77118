/*
 * Turns the bytes of a command file into a program, its arguments and an optional output file, and
 * looks a program name up in a list of folders. ParseCommandFile reads only the text before the
 * first line break and splits it in one pass that tracks quoting and a pending redirect. The
 * redirect's file word is taken out before the first remaining word becomes the program.
 */
#include "os/CommandFile.h"

#include "os/NativeName.h"

#include <QDir>
#include <QFileInfo>

namespace os {
namespace {

// A directory can carry the execute bit, so isFile is what keeps folders from being taken as
// programs.
bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

std::optional<Command> ParseCommandFile(const QByteArray& content)
{
    // A program's arguments end at a zero byte: a line holding one would run
    // something else than what is read here.
    if (content.contains('\0'))
        return std::nullopt;
    // The line ends at whichever of "\n" or "\r" comes first: for "a\r\nb", cr is 1 and end
    // becomes 1, so only "a" is read.
    qsizetype end = content.indexOf('\n');
    const qsizetype cr = content.indexOf('\r');
    if (end < 0 || (cr >= 0 && cr < end))
        end = cr;
    // Paths keep their bytes, UTF-8 or not.
    const QString line = NameFromNative(end < 0 ? content : content.left(end));

    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    bool endsInDigit = false; // the word so far ends in an unquoted digit
    bool redirect = false; // a ">" has been seen
    qsizetype redirectWord = -1; // the index of the word that names its file
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // "%%" collapses to one "%" even inside quotes, since this test comes before the quote
        // test; a lone "%" stays as it is.
        if (c == QLatin1Char('%') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('%')) {
            word += c;
            inWord = true;
            endsInDigit = false;
            ++i;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inWord = true;
            continue;
        }
        if (quoted) {
            word += c;
            endsInDigit = false;
            continue;
        }
        // Example: `prog 2 >x` is accepted with "2" as an argument, because the blank resets
        // endsInDigit; `prog 2>x` and `prog >>x` are both refused.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('>')) {
            // A digit right before a ">" names a handle ("2>", "1>"), which
            // this interpreter does not take.
            if (c == QLatin1Char('>') && (redirect || endsInDigit))
                return std::nullopt;
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
            endsInDigit = false;
            if (c == QLatin1Char('>')) {
                redirect = true;
                redirectWord = words.size();
            }
            continue;
        }
        if (c == QLatin1Char('|') || c == QLatin1Char('&') || c == QLatin1Char('<') || c == QLatin1Char('^')
            || c.unicode() < 0x20)
            return std::nullopt;
        word += c;
        inWord = true;
        endsInDigit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }
    if (inWord)
        words.append(word);

    Command command;
    if (redirect) {
        // A trailing ">" leaves redirectWord equal to the word count, and `> ""` gives an empty
        // word; either way no file was named.
        if (redirectWord >= words.size() || words.at(redirectWord).isEmpty())
            return std::nullopt;
        command.outputFile = words.takeAt(redirectWord);
    }
    if (words.isEmpty() || words.front().isEmpty())
        return std::nullopt;
    command.program = words.takeFirst();
    command.arguments = words;
    return command;
}

QString FindCommand(const QString& name, const QStringList& folders)
{
    if (name.isEmpty())
        return {};
    if (name.contains(QLatin1Char('/')))
        return isExecutableFile(name) ? QFileInfo(name).absoluteFilePath() : QString();
    for (const QString& folder : folders) {
        const QDir dir(folder);
        // An empty entry is skipped because QDir with an empty path means the current directory.
        if (folder.isEmpty() || !dir.exists())
            continue;
        if (isExecutableFile(dir.filePath(name)))
            return dir.filePath(name);
        const QStringList entries = dir.entryList(QDir::Files | QDir::Executable | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString& entry : entries) {
            if (entry.compare(name, Qt::CaseInsensitive) == 0 && isExecutableFile(dir.filePath(entry)))
                return dir.filePath(entry);
        }
    }
    return {};
}

} // namespace os
