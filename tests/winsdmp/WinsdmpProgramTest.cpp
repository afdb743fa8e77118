// The dump tool as the command file runs it: a real process on a fixture.
#include "tests/support/CaseName.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// One run of the program: its exit code, plus everything written to standard output and to
// standard error, kept apart.
struct Result {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// A null folder leaves WINSDMP_DIR unset in the child, while an empty but non-null one would still
// be set; all other variables come from the test's own environment.
Result runWinsdmp(const QStringList& arguments, const QString& databaseFolder)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed first so that a WINSDMP_DIR set around the test cannot reach the no-folder case.
    environment.remove(QStringLiteral("WINSDMP_DIR"));
    if (!databaseFolder.isNull())
        environment.insert(QStringLiteral("WINSDMP_DIR"), databaseFolder);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LORVANE_BIN_DIR "/winsdmp"), arguments);
    // The outputs are read once the wait returns, even if 60 seconds passed before the process
    // ended.
    process.waitForFinished(60000);
    return { process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError() };
}

const QString kFixtures = QStringLiteral(LORVANE_SOURCE_DIR "/tests/data/winsdmp");

// Each expected line ends with the server name exactly as typed and a CR LF. DC01 and MULTI each
// appear twice, once for each of their addresses.
QByteArray expectedDump(const QByteArray& server)
{
    const QByteArray lines[] = {
        "1,\"WS-FIN-012\",0,0,3,0,0,4102444800,1,1,64,192.0.2.12,",
        "2,\"WS-FIN-012\",3,0,3,0,0,4102444800,1,1,64,192.0.2.12,",
        "3,\"WS-FIN-012\",32,0,3,0,0,4102444800,1,1,64,192.0.2.12,",
        "4,\"JSMITH\",3,0,3,0,0,4102444800,1,1,64,192.0.2.12,",
        "5,\"OLDUSER\",3,0,3,1,0,1000,1,1,64,192.0.2.40,",
        "6,\"DC01\",28,2,3,0,1,0,2,1,e4,192.0.2.2,",
        "6,\"DC01\",28,2,3,0,1,0,2,2,e4,192.0.2.3,",
        "7,\"QUORVEL\",0,1,3,0,1,0,1,1,e4,0.0.0.0,",
        "8,\"MULTI\",0,3,3,0,0,4102444800,2,1,64,192.0.2.50,",
        "8,\"MULTI\",0,3,3,0,0,4102444800,2,2,64,192.0.2.51,",
        "9,\"A?B\",3,0,3,0,0,4102444800,1,1,64,192.0.2.60,",
    };
    QByteArray dump;
    for (const QByteArray& line : lines)
        dump += line + server + "\r\n";
    return dump;
}

TEST(WinsdmpProgram, DumpsTheServersDatabaseOneLinePerNameAndAddress)
{
    const Result result = runWinsdmp({ QStringLiteral("wins01") }, kFixtures);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, expectedDump("wins01"));
    EXPECT_TRUE(result.errors.isEmpty());
}

TEST(WinsdmpProgram, FindsTheServerWithoutRegardToCase)
{
    const Result result = runWinsdmp({ QStringLiteral("WINS01") }, kFixtures);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, expectedDump("WINS01"));
}

// One failing case: the label names it in test output and test names, and a null folder means no
// WINSDMP_DIR.
struct Unknown {
    const char* label;
    QStringList arguments;
    QString folder;
    // Lets gtest print the label instead of the row's raw bytes.
    friend void PrintTo(const Unknown& row, std::ostream* out) { *out << row.label; }
};

class UnknownServer : public testing::TestWithParam<Unknown> { };

// Every case must exit with 1, write nothing to standard output and write something to standard
// error.
TEST_P(UnknownServer, SaysSoOnErrorOutputOnlyAndFails)
{
    const Result result = runWinsdmp(GetParam().arguments, GetParam().folder);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.isEmpty());
    EXPECT_FALSE(result.errors.isEmpty());
}

// "a path" leads from the fixture folder back to the wins01 fixture itself, yet must still be
// refused.
INSTANTIATE_TEST_SUITE_P(WinsdmpProgram, UnknownServer,
    testing::Values(Unknown { "no database", { QStringLiteral("nosuch") }, kFixtures },
        Unknown { "no database folder", { QStringLiteral("wins01") }, QString() },
        Unknown { "a path", { QStringLiteral("../winsdmp/wins01") }, kFixtures }),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

TEST(WinsdmpProgram, WithoutArgumentsEndsByItself)
{
    const Result result = runWinsdmp({}, kFixtures);
    EXPECT_EQ(result.exitCode, 0);
    // Output is checked only when that file is absent, the one case in which the test expects an
    // empty output.
    if (!QFile::exists(QStringLiteral("/var/lib/samba/wins.dat"))) {
        EXPECT_TRUE(result.output.isEmpty());
    }
}

} // namespace
