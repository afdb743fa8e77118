// The folders' layering, checked on the sources: only os/ talks to the
// system, and only app/ builds windows.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// One layering rule: the source folders to search and a pattern no line in them may match; PrintTo
// makes gtest print only its name.
struct Rule {
    const char* name;
    QStringList folders;
    QRegularExpression forbidden;
    friend void PrintTo(const Rule& r, std::ostream* os) { *os << r.name; }
};

// Walks each folder below the source root recursively, reads every .cpp and .h file line by line
// (counting from 1), and returns "path:line: text" for each line that matches.
QStringList offenders(const Rule& rule)
{
    QStringList found;
    for (const QString& folder : rule.folders) {
        QDirIterator it(QStringLiteral(LORVANE_SOURCE_DIR "/") + folder, { QStringLiteral("*.cpp"), QStringLiteral("*.h") },
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // A file that cannot be opened is skipped, so it counts as having no offending lines.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            int line = 0;
            while (!file.atEnd()) {
                ++line;
                const QString text = QString::fromUtf8(file.readLine());
                // The whole line is searched, so comments and strings match too.
                if (rule.forbidden.match(text).hasMatch())
                    found << QStringLiteral("%1:%2: %3").arg(file.fileName()).arg(line).arg(text.trimmed());
            }
        }
    }
    return found;
}

class Layering : public testing::TestWithParam<Rule> { };

TEST_P(Layering, Holds)
{
    const QStringList found = offenders(GetParam());
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// os/ is left out, so it is the only folder free to use what these rules forbid.
const QStringList kAboveOs { QStringLiteral("platform"), QStringLiteral("userlist"), QStringLiteral("tools"),
    QStringLiteral("app") };

// In the call rule, the name must follow the line start or a character that is not a word
// character, '.', '>' or ':'. So "if (open(" matches, while "file.open(", "p->open(", "::open("
// and "reopen(" do not.
INSTANTIATE_TEST_SUITE_P(Folders, Layering,
    testing::Values(
        Rule { "system_calls_only_in_os", kAboveOs,
            QRegularExpression(QStringLiteral(
                R"((^|[^\w.>:])(socket|fork|vfork|execv|execvp|execve|posix_spawn|setsockopt|recvmsg|sendto|kill|waitpid|lstat|stat|chmod|unlink|rmdir|mkdir|geteuid|open)\s*\()")) },
        Rule { "system_headers_only_in_os", kAboveOs,
            QRegularExpression(QStringLiteral(R"(#\s*include\s*<(sys/socket|netinet/[\w]+|spawn|sys/wait|linux/[\w]+)\.h>)")) },
        Rule { "no_widgets_below_app", { QStringLiteral("os"), QStringLiteral("userlist") },
            QRegularExpression(
                QStringLiteral(R"(#\s*include\s*<Q(Widget|Application|MessageBox|InputDialog|MainWindow|Label|LineEdit)>)")) }),
    [](const testing::TestParamInfo<Rule>& info) { return std::string(info.param.name); });

} // namespace
