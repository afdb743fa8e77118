/*
 * Checks os::NetMessageBufferSend, which takes a UTF-16 buffer and its byte length and hands the
 * message to smbclient. Before any run it refuses a server or sender, an invalid recipient name,
 * and a text that is empty, contains a zero character, or is too long once converted to the code
 * page. It then starts smbclient with fixed options and --message=name, writing the converted text
 * to its standard input. It maps smbclient's exit status and standard error to a NET_API_STATUS.
 * FakeSmbclient stands in for the program and records what it receives.
 */
#include "os/Messenger.h"
#include "tests/support/FakeSmbclient.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

const std::vector<QByteArray> kOptions = { "-N", "--option=unix charset=CP850", "--option=dos charset=CP850" };

std::vector<QByteArray> argumentsFor(const QByteArray& name)
{
    std::vector<QByteArray> arguments = kOptions;
    arguments.push_back("--message=" + name);
    return arguments;
}

// The byte length is two per code unit and leaves out the terminating zero.
os::NET_API_STATUS send(const QString& recipient, const QString& text)
{
    const std::u16string name = recipient.toStdU16String();
    const std::u16string body = text.toStdU16String();
    return os::NetMessageBufferSend(
        nullptr, name.c_str(), nullptr, reinterpret_cast<const uint8_t*>(body.c_str()), static_cast<uint32_t>(body.size() * 2));
}

TEST(NetMessageBufferSendTest, HandsSmbclientTheNameAndTheTextInTheDosCodePage)
{
    testsupport::FakeSmbclient smbclient;
    // The CR LF reaches smbclient as a single LF, and the dash as '-'; the name is converted
    // exactly, the text by transliteration.
    EXPECT_EQ(send(QStringLiteral("MÜLLER"), QStringLiteral("Grüße\r\nÅsa — café")), os::NERR_Success);
    ASSERT_EQ(smbclient.runs(), 1);
    EXPECT_EQ(smbclient.arguments(), argumentsFor("M\x9ALLER"));
    EXPECT_EQ(smbclient.standardInput().toHex(' '),
        QByteArray("Gr\x81\xE1"
                   "e\n\x8Fsa - caf\x82")
            .toHex(' '));
}

TEST(NetMessageBufferSendTest, TakesTheLengthNotTheZeroAsTheEndOfTheText)
{
    testsupport::FakeSmbclient smbclient;
    const std::u16string name = u"ALICE";
    const std::u16string body = u"hello world";
    // Ten bytes cover the five code units of "hello"; the rest of the buffer is ignored although
    // no zero ends the text there.
    EXPECT_EQ(os::NetMessageBufferSend(nullptr, name.c_str(), nullptr, reinterpret_cast<const uint8_t*>(body.c_str()), 10),
        os::NERR_Success);
    EXPECT_EQ(smbclient.standardInput(), QByteArray("hello"));
}

struct RefusalCase {
    const char* name;
    QString recipient;
    QString text;
    // exitStatus and standardError are what the fake smbclient returns; runs is how many times it
    // must have been started.
    int exitStatus;
    QByteArray standardError;
    os::NET_API_STATUS expected;
    int runs;
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.name;
}

class NetMessageBufferSendOutcomeTest : public testing::TestWithParam<RefusalCase> { };

TEST_P(NetMessageBufferSendOutcomeTest, ReportsWhatBecameOfTheMessage)
{
    const RefusalCase& c = GetParam();
    testsupport::FakeSmbclient smbclient(c.exitStatus, c.standardError);
    EXPECT_EQ(send(c.recipient, c.text), c.expected);
    EXPECT_EQ(smbclient.runs(), c.runs);
}

// 1598 code-page bytes is the longest text that is still sent.
const QString kFull = QString(1598, QLatin1Char('a'));

// An exit status of 0 with a refusal on standard error gives NERR_NetworkError, and
// NT_STATUS_NOT_FOUND gives NERR_NameNotFound; invalid names never start smbclient. Each line end
// counts two bytes toward the limit: 799 line ends (1598) pass, 800 (1600) fail, and 1596 letters
// plus "\nb" (1599) fail. A line end as the last character passes after 1597 letters but not after
// 1598, and a typed CR LF counts like LF. Each ü is one byte, while an ellipsis becomes three, so
// 1596 + 3 fails.
INSTANTIATE_TEST_SUITE_P(Outcomes, NetMessageBufferSendOutcomeTest,
    testing::Values(RefusalCase { "delivered", QStringLiteral("ALICE"), QStringLiteral("hi"), 0, "", os::NERR_Success, 1 },
        RefusalCase { "refused_by_the_server", QStringLiteral("ALICE"), QStringLiteral("hi"), 0,
            "cli_message returned NT_STATUS_REQUEST_NOT_ACCEPTED\n", os::NERR_NetworkError, 1 },
        RefusalCase { "name_not_found", QStringLiteral("NOBODY"), QStringLiteral("hi"), 1,
            "Connection to NOBODY failed. Error NT_STATUS_NOT_FOUND\n", os::NERR_NameNotFound, 1 },
        RefusalCase { "no_netbios_name", QStringLiteral("*"), QStringLiteral("hi"), 0, "", os::ERROR_INVALID_NAME, 0 },
        RefusalCase {
            "name_too_long", QStringLiteral("ABCDEFGHIJKLMNOP"), QStringLiteral("hi"), 0, "", os::ERROR_INVALID_NAME, 0 },
        RefusalCase { "empty_name", QString(), QStringLiteral("hi"), 0, "", os::ERROR_INVALID_NAME, 0 },
        RefusalCase { "as_long_as_one_message_carries", QStringLiteral("ALICE"), kFull, 0, "", os::NERR_Success, 1 },
        RefusalCase {
            "one_byte_longer", QStringLiteral("ALICE"), kFull + QLatin1Char('a'), 0, "", os::ERROR_INVALID_PARAMETER, 0 },
        RefusalCase { "line_end_as_its_last_two_bytes", QStringLiteral("ALICE"), kFull.left(1596) + QLatin1Char('\n'), 0, "",
            os::NERR_Success, 1 },
        RefusalCase { "line_end_read_last_at_the_limit", QStringLiteral("ALICE"), kFull.left(1597) + QLatin1Char('\n'), 0, "",
            os::NERR_Success, 1 },
        RefusalCase { "typed_line_end_read_last_at_the_limit", QStringLiteral("ALICE"), kFull.left(1597) + QStringLiteral("\r\n"),
            0, "", os::NERR_Success, 1 },
        RefusalCase { "line_end_read_past_the_limit", QStringLiteral("ALICE"), kFull + QLatin1Char('\n'), 0, "",
            os::ERROR_INVALID_PARAMETER, 0 },
        RefusalCase { "letter_after_a_line_end_at_the_limit", QStringLiteral("ALICE"), kFull.left(1596) + QStringLiteral("\nb"),
            0, "", os::ERROR_INVALID_PARAMETER, 0 },
        RefusalCase { "only_line_ends", QStringLiteral("ALICE"), QString(799, QLatin1Char('\n')), 0, "", os::NERR_Success, 1 },
        RefusalCase { "one_line_end_too_many", QStringLiteral("ALICE"), QString(800, QLatin1Char('\n')), 0, "",
            os::ERROR_INVALID_PARAMETER, 0 },
        RefusalCase { "empty_text", QStringLiteral("ALICE"), QString(), 0, "", os::ERROR_INVALID_PARAMETER, 0 },
        RefusalCase { "zero_character", QStringLiteral("ALICE"), QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), 0, "",
            os::ERROR_INVALID_PARAMETER, 0 },
        RefusalCase {
            "counted_in_code_page_bytes", QStringLiteral("ALICE"), QString(1598, QChar(0x00FC)), 0, "", os::NERR_Success, 1 },
        RefusalCase { "transliteration_counts", QStringLiteral("ALICE"), kFull.left(1596) + QChar(0x2026), 0, "",
            os::ERROR_INVALID_PARAMETER, 0 }),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(NetMessageBufferSendTest, NamesNeitherServerNorSender)
{
    testsupport::FakeSmbclient smbclient;
    const std::u16string name = u"ALICE";
    const std::u16string other = u"BOB";
    const uint8_t text[] = { 'h', 0, 'i', 0 };
    // A non-null server or sender gives ERROR_NOT_SUPPORTED, a null name or an odd byte length
    // gives ERROR_INVALID_PARAMETER, and none of these starts smbclient.
    EXPECT_EQ(os::NetMessageBufferSend(other.c_str(), name.c_str(), nullptr, text, 4), os::ERROR_NOT_SUPPORTED);
    EXPECT_EQ(os::NetMessageBufferSend(nullptr, name.c_str(), other.c_str(), text, 4), os::ERROR_NOT_SUPPORTED);
    EXPECT_EQ(os::NetMessageBufferSend(nullptr, nullptr, nullptr, text, 4), os::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(os::NetMessageBufferSend(nullptr, name.c_str(), nullptr, text, 3), os::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(smbclient.runs(), 0);
}

TEST(NetMessageBufferSendTest, WithoutSmbclientNothingIsSupported)
{
    testsupport::FakeSmbclient smbclient;
    // With no smbclient to find, the call reports ERROR_NOT_SUPPORTED rather than a network
    // failure.
    smbclient.hideEverySmbclient();
    EXPECT_EQ(send(QStringLiteral("ALICE"), QStringLiteral("hi")), os::ERROR_NOT_SUPPORTED);
}

} // namespace
