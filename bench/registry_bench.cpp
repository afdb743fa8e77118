// Times the setting file: parsing a file of 2,000 keys, of 1 MiB and of 16 MiB
// (the largest file the program reads), and one read and one write of the
// setting through each of these files, as a dump run makes them.
#include "os/Registry.h"
#include "os/RegistryFile.h"
#include "platform/Settings.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A file as an administrator's export looks: keys of a few values each, of
// every type, comments and blank lines, and the program's key last.
QByteArray generate(int keys, qint64 maxBytes)
{
    QByteArray out("REGEDIT4\r\n\r\n; exported for the benchmark\r\n");
    const QByteArray tail = "\r\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Lorvane]\r\n\"WINSServer\"=\"wins01\"\r\n\r\n";
    for (int i = 0; keys < 0 || i < keys; ++i) {
        const QByteArray n = QByteArray::number(i);
        QByteArray key = "\r\n[HKEY_CURRENT_USER\\Software\\Vendor" + QByteArray::number(i % 97) + "\\Product" + n
            + "]\r\n\"Name\"=\"Product number " + n + "\"\r\n\"Count\"=dword:" + QByteArray::number(i, 16).rightJustified(8, '0')
            + "\r\n\"Blob\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,\\\r\n"
              "  19,1a,1b,1c\r\n";
        if (maxBytes >= 0 && out.size() + key.size() + tail.size() > maxBytes)
            break;
        out.append(key);
    }
    return out + tail;
}

// Shapes no export has, which must read as fast: a section of one short
// key per line, and one section eight million keys deep. Both leave room
// for the program's key, which the write adds.
QByteArray manySections(qint64 maxBytes)
{
    QByteArray out("REGEDIT4\n");
    for (int i = 0; out.size() < maxBytes - 1024; ++i)
        out += "[HKEY_CURRENT_USER\\" + QByteArray::number(i) + "]\n";
    return out;
}

QByteArray deepSection(qint64 maxBytes)
{
    QByteArray out("REGEDIT4\n[HKEY_CURRENT_USER");
    while (out.size() < maxBytes - 1024)
        out += "\\k";
    return out + "]\n";
}

double millisecondsSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void measure(const char* label, const QByteArray& bytes, const QString& file)
{
    std::printf("%s (%.2f MiB):\n", label, static_cast<double>(bytes.size()) / (1024.0 * 1024.0));
    std::fflush(stdout);

    QElapsedTimer timer;
    timer.start();
    const os::RegistryDocument document = os::RegistryDocument::parse(bytes);
    std::printf("  parse: %.1f ms\n", millisecondsSince(timer));
    std::fflush(stdout);

    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        std::printf("  cannot write %s\n", qPrintable(file));
        return;
    }
    out.close();
    timer.start();
    const QString server = platform::ReadRegString(os::HKEY_CURRENT_USER, platform::kSettingKey, platform::kWINSServer);
    std::printf("  ReadRegString (\"%s\"): %.1f ms\n", qPrintable(server), millisecondsSince(timer));
    std::fflush(stdout);

    timer.start();
    platform::WriteRegString(
        os::HKEY_CURRENT_USER, platform::kSettingKeyForWrite, platform::kWINSServer, QStringLiteral("wins02"));
    std::printf("  WriteRegString: %.1f ms\n", millisecondsSince(timer));
    std::fflush(stdout);
}

} // namespace

int main()
{
    QTemporaryDir folder;
    if (!folder.isValid() || !QDir().mkpath(folder.filePath(QStringLiteral("lorvane")))) {
        std::printf("cannot make a temporary folder\n");
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
    const QString file = os::RegistryFilePath();

    measure("2,000 keys", generate(2000, -1), file);
    measure("1 MiB", generate(-1, 1024 * 1024), file);
    measure("16 MiB", generate(-1, 16 * 1024 * 1024), file);
    measure("16 MiB of one-line sections", manySections(16 * 1024 * 1024), file);
    measure("16 MiB, one section 8 million keys deep", deepSection(16 * 1024 * 1024), file);
    return 0;
}
