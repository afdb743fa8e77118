// Times the user list at network scale: a generated dump of 100,000 logged-on
// users and 60,000 computers read to "Ready", a search key release over the
// full list, and column-click sorts. Run it headless (QT_QPA_PLATFORM=
// offscreen) and on a real X server (xvfb-run -a) and compare.
#include "app/Fonts.h"
#include "app/Form1.h"
#include "os/Environment.h"
#include "platform/ListViewHelpers.h"
#include "platform/Settings.h"
#include "platform/TextMeasure.h"
#include "tests/support/Form1Probe.h"
#include "userlist/DumpReader.h"
#include "userlist/DumpRunner.h"
#include "userlist/Search.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// A fixed seed makes every run generate the same dump, so timings of different runs and platforms
// compare on identical data.
constexpr unsigned kSeed = 20261217;
constexpr int kUsers = 100'000;
constexpr int kComputers = 60'000;
constexpr int kNoise = 20'000;

std::string address(int network, int n)
{
    return std::to_string(network) + "." + std::to_string((n >> 16) & 255) + "." + std::to_string((n >> 8) & 255) + "."
        + std::to_string(n & 255);
}

std::string dumpLine(size_t number, const std::string& name, int type, int expired, const std::string& ip)
{
    std::string padded = name;
    // resize pads short names with spaces to 15 characters, as inside the quotes of the tool's
    // lines; no generated name is longer than 12.
    padded.resize(15, ' ');
    // Yields 13 comma-separated fields: the address is the twelfth, and expired goes in the sixth,
    // which generateDatabase reads back.
    return std::to_string(number) + ",\"" + padded + "\"," + std::to_string(type) + ",1,1," + std::to_string(expired)
        + ",0,4102444800,1,1,64," + ip + ",WINS01";
}

// A dump as the tool writes it, the same for every run: every user's
// messenger name, most of them at a computer's address, every computer's
// name, and lines the load passes over (other name types, released names,
// headings).
std::string generateDump()
{
    std::mt19937 random(kSeed);
    auto letters = [&](int from, int to) {
        std::string s;
        // A length between from and to inclusive, so letters(2, 10) gives 2 to 10 capital letters.
        const int length = from + static_cast<int>(random() % static_cast<unsigned>(to - from + 1));
        for (int i = 0; i < length; ++i)
            s.push_back(static_cast<char>('A' + random() % 26));
        return s;
    };
    std::vector<std::string> computers;
    std::vector<std::pair<std::string, std::string>> records; // name+type line body, address
    std::vector<std::string> lines;
    for (int i = 0; i < kComputers; ++i) {
        const std::string name = "WS-" + letters(3, 3) + "-" + std::to_string(10000 + i);
        const std::string ip = address(10, i + 1);
        computers.push_back(ip);
        lines.push_back(dumpLine(0, name, 0, 0, ip));
    }
    for (int i = 0; i < kUsers; ++i) {
        // About one name in three gets a number below 100 appended; duplicate names are possible
        // and stay in the dump.
        const std::string name = letters(2, 10) + (random() % 3 == 0 ? std::to_string(random() % 100) : std::string());
        // About 85 in 100 users share a computer's 10.0.x.y address; the rest get their own 172.16
        // or 172.17 address.
        const std::string ip = random() % 100 < 85 ? computers[random() % computers.size()] : address(172, 16 * 65536 + i);
        lines.push_back(dumpLine(0, name, 3, 0, ip));
    }
    for (int i = 0; i < kNoise; ++i) {
        const std::string ip = computers[random() % computers.size()];
        // Each noise line lies at a computer's address: a type-32 name, a released user name with
        // expired set, a type-27 name, or a heading without fields.
        switch (random() % 4) {
        case 0:
            lines.push_back(dumpLine(0, letters(4, 12), 32, 0, ip));
            break;
        case 1:
            lines.push_back(dumpLine(0, letters(4, 12), 3, 1, ip));
            break;
        case 2:
            lines.push_back(dumpLine(0, "QUORVEL", 27, 0, ip));
            break;
        default:
            lines.push_back("WINS database dump, server WINS01");
            break;
        }
    }
    // Shuffled with the same generator, so the mixed order also repeats from run to run.
    std::shuffle(lines.begin(), lines.end(), random);
    std::string dump;
    size_t number = 0;
    for (std::string& line : lines) {
        // Number the records in file order, as the tool does.
        if (line.front() == '0')
            line.replace(0, 1, std::to_string(++number));
        dump += line;
        dump += "\r\n";
    }
    return dump;
}

// The same registrations as the database the dump tool reads: one line per
// name, "NAME#TYPE" in hex, the time it expires, the address and flags.
std::string generateDatabase()
{
    std::string database = "VERSION 1 0\n";
    size_t start = 0;
    const std::string dump = generateDump();
    // Lines are cut at each CRLF; the dump ends with one, so start lands exactly on its size and
    // find never returns npos here.
    while (start < dump.size()) {
        const size_t end = dump.find("\r\n", start);
        const std::string line = dump.substr(start, end - start);
        start = end + 2;
        std::vector<std::string> fields;
        size_t from = 0;
        // Only fields followed by a comma are kept, so a record's 13 fields give 12 and the
        // trailing server name is dropped; the heading yields one.
        for (size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
            fields.push_back(line.substr(from, comma - from));
        if (fields.size() < 12) {
            database += line + "\n"; // no record: the tool passes over it
            continue;
        }
        std::string name = fields[1].substr(1, fields[1].size() - 2);
        name.erase(name.find_last_not_of(' ') + 1);
        char type[8];
        // The type in two hex digits, so 3 becomes 03, 32 becomes 20 and 27 becomes 1b.
        std::snprintf(type, sizeof type, "%02x", std::stoi(fields[2]));
        const char* expires = fields[5] == "1" ? "1000" : "4102444800";
        database += "\"" + name + "#" + type + "\" " + expires + " " + fields[11] + " 64R\n";
    }
    return database;
}

double since(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// One key released in a search box, as the window gets it, and the list
// drawn anew.
double keyRelease(app::Form1& form, QLineEdit* box, Qt::Key key, const QString& text)
{
    QElapsedTimer timer;
    timer.start();
    // sendEvent delivers synchronously, so whatever the box's handlers do runs inside the timed
    // span.
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(box, &release);
    // repaint paints at once, unlike update, so drawing the changed list is part of the time.
    form.ListView2->repaint();
    return since(timer);
}

double columnClick(app::Form1& form, int column)
{
    QElapsedTimer timer;
    timer.start();
    app::Form1Probe::ListView2_ColumnClick(form, column);
    form.ListView2->repaint();
    return since(timer);
}

// Lets the dump be read with no window: status text and gauge are dropped and Yield answers true
// on every call.
class QuietHost final : public userlist::DumpHost {
public:
    void StatusText(const QString&) override { }
    void Gauge(double) override { }
    bool Yield() override { return true; }
};

// The steps of a load and of a search one by one, on lists of their own.
void phases(const platform::WorkFolder& folder, const QFont& font)
{
    platform::ListViewModel master;
    QuietHost host;
    QElapsedTimer timer;
    timer.start();
    userlist::ReadDumpEntries(folder, userlist::kDumpFileName, master, host);
    std::printf("  phase: reading the dump: %.1f ms\n", since(timer));
    timer.restart();
    master.sortBy(0, false);
    std::printf("  phase: master sort: %.1f ms\n", since(timer));
    timer.restart();
    master.prepareSortKeys();
    std::printf("  phase: sort keys of every column: %.1f ms\n", since(timer));
    platform::TextMeasure measure(font);
    timer.restart();
    for (int column = 0; column < 3; ++column)
        master.widestText(column, measure);
    std::printf("  phase: text widths of every column: %.1f ms\n", since(timer));
    platform::ListViewModel visible;
    timer.restart();
    const std::vector<int> rows = userlist::MatchingRows(master, 0, u"");
    std::printf("  phase: matching: %.1f ms\n", since(timer));
    timer.restart();
    visible.copyRows(master, rows);
    std::printf("  phase: copying: %.1f ms\n", since(timer));
    timer.restart();
    visible.sortBy(0, false);
    std::printf("  phase: sorting the copies: %.1f ms\n", since(timer));
    timer.restart();
    for (int column = 0; column < 3; ++column)
        visible.widestText(column, measure);
    std::printf("  phase: fitting the copies: %.1f ms\n", since(timer));
}

long peakKilobytes()
{
    // ru_maxrss is the peak resident size of this process alone, in kilobytes on Linux; children
    // are not counted, which is why the generator runs as a child.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// Writes the generated dump; run as a program of its own, so that the
// generator's memory does not count in the peak measured.
int writeDump(const char* path, bool database)
{
    const std::string dump = database ? generateDatabase() : generateDump();
    QFile file(QString::fromLocal8Bit(path));
    // A nonzero return tells the parent's QProcess::execute the dump was not written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    file.write(dump.data(), static_cast<qint64>(dump.size()));
    std::printf("%s generated: %.1f MB\n", database ? "database" : "dump", static_cast<double>(dump.size()) / 1e6);
    return 0;
}

int main(int argc, char** argv)
{
    // The two --generate modes run before any QApplication, as children of the benchmark itself.
    if (argc == 3 && std::string(argv[1]) == "--generate")
        return writeDump(argv[2], false);
    if (argc == 3 && std::string(argv[1]) == "--generate-database")
        return writeDump(argv[2], true);
    // Falls back to offscreen only when neither a platform nor an X display is given, so
    // xvfb-run's DISPLAY is used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir world;
    // Temp, home, configuration and dump folders all point into one temporary folder, so the run
    // reads and writes none of the user's settings or files.
    qputenv("TEMP", world.path().toLocal8Bit());
    qputenv("HOME", world.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", world.path().toLocal8Bit());
    qputenv("WINSDMP_DIR", world.path().toLocal8Bit());
    QApplication application(argc, argv);
    app::LoadFonts();
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    os::SetAppPathForTesting(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));

    app::Form1 form;
    form.Show(); // the first load, against no server
    QFile file(form.TempFolder() + QStringLiteral("/WINS.TXT"));
    // Flushed first so this process's output comes out before the child's line.
    std::fflush(stdout);
    if (QProcess::execute(QCoreApplication::applicationFilePath(), { QStringLiteral("--generate"), file.fileName() }) != 0) {
        std::printf("cannot write %s\n", qPrintable(file.fileName()));
        return 1;
    }
    QElapsedTimer timer;

    // With BENCH_PHASES set, the steps are timed one by one before the full load, on models apart
    // from the form's.
    if (qEnvironmentVariableIsSet("BENCH_PHASES"))
        phases(app::Form1Probe::workFolder(form), form.ListView2->font());
    // DumpFinished is set directly before ShowDump is timed, with no dump tool run.
    form.DumpFinished = true;
    timer.restart();
    app::Form1Probe::ShowDump(form);
    form.repaint();
    std::printf("load from WINS.TXT to \"%s\": %.1f ms (%s)\n", qPrintable(form.Label4->text()), since(timer),
        qPrintable(form.Label5->text()));

    // Shift changes no text in Text1, so all rows stay shown while the release is timed.
    const double everyRow = keyRelease(form, form.Text1, Qt::Key_Shift, QString());
    std::printf("key release, all %d rows shown: %.1f ms\n", form.ListView2->ListItems().Count(), everyRow);
    // The text is set without key events; only the release that follows is timed, as if J had just
    // been typed.
    form.Text1->setText(QStringLiteral("J"));
    const double narrowed = keyRelease(form, form.Text1, Qt::Key_J, QStringLiteral("j"));
    std::printf("key release \"J\" in Text1: %.1f ms (%d rows shown)\n", narrowed, form.ListView2->ListItems().Count());
    // Every computer's address begins 10.0., as generated by address(10, i + 1).
    form.Text3->setText(QStringLiteral("10.0.1"));
    const double addressSearch = keyRelease(form, form.Text3, Qt::Key_1, QStringLiteral("1"));
    std::printf("key release \"10.0.1\" in Text3: %.1f ms (%d rows shown)\n", addressSearch, form.ListView2->ListItems().Count());
    form.Text3->setText(QString());
    std::printf(
        "key release, empty Text3, all rows again: %.1f ms\n", keyRelease(form, form.Text3, Qt::Key_Backspace, QString()));

    // Column 2 is clicked twice: the second click on the same column reverses the order, as its
    // print says.
    std::printf("column click Workstation: %.1f ms\n", columnClick(form, 2));
    std::printf("column click Workstation again (reverse): %.1f ms\n", columnClick(form, 2));
    std::printf("column click IPAddress: %.1f ms\n", columnClick(form, 3));
    std::printf(
        "key release with the list sorted by IPAddress: %.1f ms\n", keyRelease(form, form.Text1, Qt::Key_Shift, QString()));

    // The whole load as Reload runs it: the dump tool on its database
    // writes the dump first.
    const QString database = world.filePath(QStringLiteral("bench.dat"));
    std::fflush(stdout);
    if (QProcess::execute(QCoreApplication::applicationFilePath(), { QStringLiteral("--generate-database"), database }) != 0)
        return 1;
    // The server setting names bench, the stem of bench.dat just written into the folder
    // WINSDMP_DIR points at.
    platform::WriteRegString(
        os::HKEY_CURRENT_USER, platform::kSettingKeyForWrite, platform::kWINSServer, QStringLiteral("bench"));
    timer.restart();
    // Command1's click is timed up to the repaint, covering the dump tool's run and the read that
    // follows.
    form.Command1->click();
    form.repaint();
    std::printf("Reload through the dump tool to \"%s\": %.1f ms (%s)\n", qPrintable(form.Label4->text()), since(timer),
        qPrintable(form.Label5->text()));

    std::printf("peak memory: %.1f MB\n", static_cast<double>(peakKilobytes()) / 1024.0);
    return 0;
}
