#include "os/CommandFile.h"

#include <QDir>
#include <QFileInfo>

namespace os {
namespace {

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

std::optional<Command> ParseCommandFile(const QByteArray& content)
{
    qsizetype end = content.indexOf('\n');
    const qsizetype cr = content.indexOf('\r');
    if (end < 0 || (cr >= 0 && cr < end))
        end = cr;
    const QString line = QString::fromLocal8Bit(end < 0 ? content : content.left(end));

    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    bool redirect = false; // a ">" has been seen
    qsizetype redirectWord = -1; // the index of the word that names its file
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('%') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('%')) {
            word += c;
            inWord = true;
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
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('>')) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
            if (c == QLatin1Char('>')) {
                if (redirect)
                    return std::nullopt;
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
    }
    if (inWord)
        words.append(word);

    Command command;
    if (redirect) {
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
