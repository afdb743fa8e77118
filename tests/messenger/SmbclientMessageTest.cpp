/*
 * Tests the helpers that drive smbclient's message mode: how text becomes its standard input, that
 * input's length on the wire, the argument list, and how a finished run maps to a NET_API_STATUS.
 * The last is a value-parameterized suite in which each EndCase pairs a hand-built
 * BoundedRunResult with the status it must give. PrintTo and the name generator turn the case's
 * name into the test's name.
 */
#include "os/SmbclientMessage.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageStandardInputTest, LeavesLineEndsToSmbclient)
{
    // smbclient sends every LF as CR LF: a CR LF given to it would arrive
    // with its CR doubled.
    EXPECT_EQ(os::MessageStandardInput(QStringLiteral("one\r\ntwo\nthree\rfour")), QByteArray("one\ntwo\nthree\rfour"));
}

TEST(MessageStandardInputTest, CountsEachLineEndAsTwoBytesOnTheWire)
{
    EXPECT_EQ(os::MessageWireLength(os::MessageStandardInput(QStringLiteral("abc"))), 3);
    // a\r\nb\nc becomes a\nb\nc, five bytes, and each of its two LFs counts twice: 7.
    EXPECT_EQ(os::MessageWireLength(os::MessageStandardInput(QStringLiteral("a\r\nb\nc"))), 7);
    EXPECT_EQ(os::MessageWireLength(os::MessageStandardInput(QStringLiteral("Grüße…"))), 8);
}

TEST(SmbclientMessageArgumentsTest, PutsTheNameLastAsOneArgument)
{
    const std::vector<QByteArray> expected
        = { "-N", "--option=unix charset=CP850", "--option=dos charset=CP850", "--message=-U M\x9A" };
    EXPECT_EQ(os::SmbclientMessageArguments("-U M\x9A"), expected);
}

struct EndCase {
    const char* name;
    os::BoundedRunResult run;
    os::NET_API_STATUS expected;
};

// A run that started and exited normally with the given code and error output.
os::BoundedRunResult ended(int exitCode, const QByteArray& standardError)
{
    os::BoundedRunResult run;
    run.started = true;
    run.exited = true;
    run.exitCode = exitCode;
    run.standardError = standardError;
    return run;
}

os::BoundedRunResult notStarted()
{
    return {};
}

os::BoundedRunResult killedAtTheDeadline()
{
    os::BoundedRunResult run;
    run.started = true;
    run.timedOut = true;
    return run;
}

// Started, but neither exited nor timed out: this is how a death by signal shows.
os::BoundedRunResult killedBySignal()
{
    os::BoundedRunResult run;
    run.started = true;
    return run;
}

void PrintTo(const EndCase& c, std::ostream* out)
{
    *out << c.name;
}

class InterpretSmbclientMessageTest : public testing::TestWithParam<EndCase> { };

TEST_P(InterpretSmbclientMessageTest, TellsDeliveryFromEverythingElse)
{
    EXPECT_EQ(os::InterpretSmbclientMessage(GetParam().run), GetParam().expected);
}

// Exit code 0 with a refusal in the error output still fails. Code 1 is split by the NT status
// named in the error output, and runs that never exited normally map by how they ended.
INSTANTIATE_TEST_SUITE_P(Ends, InterpretSmbclientMessageTest,
    testing::Values(EndCase { "delivered", ended(0, ""), os::NERR_Success },
        EndCase { "delivered_with_debug_output", ended(0, "lp_load_ex: refreshing parameters\n"), os::NERR_Success },
        EndCase { "refused_with_exit_status_zero", ended(0, "cli_message returned NT_STATUS_REQUEST_NOT_ACCEPTED\n"),
            os::NERR_NetworkError },
        EndCase { "name_not_found", ended(1, "Connection to NOBODY failed. Error NT_STATUS_NOT_FOUND\n"), os::NERR_NameNotFound },
        EndCase { "connection_refused", ended(1, "Connection to BOB failed. Error NT_STATUS_CONNECTION_REFUSED\n"),
            os::NERR_NetworkError },
        EndCase { "other_exit_status", ended(2, ""), os::NERR_NetworkError },
        EndCase { "killed_by_a_signal", killedBySignal(), os::NERR_NetworkError },
        EndCase { "timed_out", killedAtTheDeadline(), os::ERROR_TIMEOUT },
        EndCase { "not_started", notStarted(), os::ERROR_NOT_SUPPORTED }),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

} // namespace
