/*
 * Checks that SendNetMessage gives its messenger callback the text as UTF-16 code units followed
 * by one zero code unit, a byte length that leaves that zero out, the recipient's name, and no
 * server or sender. It also checks that the call reports success only when the messenger returns
 * NERR_Success. The recorder lambda stands in for the messenger: it writes what it receives into a
 * Handed and returns a chosen status. That lets each test drive SendNetMessage without a real
 * network.
 */
#include "tools/NetMessage.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

// What the messenger was handed, copied while its buffers still lived.
struct Handed {
    bool serverNamed = true;
    bool senderNamed = true;
    std::u16string recipient;
    QByteArray message; // the buffer up to the length, and the two bytes after it
    uint32_t length = 0;
};

// The lambda captures handed by reference and status by value, so the Handed must outlive every
// call made through the returned MessengerCall.
tools::MessengerCall recorder(Handed& handed, os::NET_API_STATUS status = os::NERR_Success)
{
    return [&handed, status](
               const char16_t* server, const char16_t* name, const char16_t* sender, const uint8_t* buffer, uint32_t length) {
        handed.serverNamed = server != nullptr;
        handed.senderNamed = sender != nullptr;
        // Copies the name up to its terminating zero code unit.
        handed.recipient = name;
        // Reads length + 2 bytes, so the zero code unit after the text is checked as well; for
        // "abc" the length is 6 and 8 bytes are copied.
        handed.message = QByteArray(reinterpret_cast<const char*>(buffer), length + 2);
        handed.length = length;
        return status;
    };
}

struct LengthCase {
    const char* name;
    QString text;
    uint32_t length;
};

// gtest prints a parameter through this, so failures and test names show the case name instead of
// raw bytes.
void PrintTo(const LengthCase& c, std::ostream* out)
{
    *out << c.name;
}

class MessageLengthTest : public testing::TestWithParam<LengthCase> { };

TEST_P(MessageLengthTest, CountsTwoBytesForEveryUtf16CodeUnit)
{
    const LengthCase& c = GetParam();
    Handed handed;
    EXPECT_TRUE(tools::SendNetMessage(QStringLiteral("ALICE"), c.text, recorder(handed)));
    EXPECT_EQ(handed.length, c.length);
    // The expected bytes are the string's own code units plus two zero bytes; comparing hex dumps
    // makes a mismatch show which byte differs.
    const QByteArray expected
        = QByteArray(reinterpret_cast<const char*>(c.text.utf16()), c.text.size() * 2) + QByteArray(2, '\0');
    EXPECT_EQ(handed.message.toHex(' '), expected.toHex(' '));
}

// The length counts code units, not characters: the emoji is a surrogate pair, so "\U0001F600!" is
// three units, or 6 bytes, and the ten characters of "Grüße, Åsa" give 20.
INSTANTIATE_TEST_SUITE_P(Texts, MessageLengthTest,
    testing::Values(LengthCase { "abc", QStringLiteral("abc"), 6 }, LengthCase { "blanks_only", QStringLiteral("   "), 6 },
        LengthCase { "letters_outside_ascii", QStringLiteral("Grüße, Åsa"), 20 },
        LengthCase { "surrogate_pair", QStringLiteral("\U0001F600!"), 6 },
        LengthCase { "line_end", QStringLiteral("a\r\nb"), 8 }),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST(SendNetMessageTest, NamesTheRecipientAndNoServerOrSender)
{
    Handed handed;
    tools::SendNetMessage(QStringLiteral("MÜLLER"), QStringLiteral("hi"), recorder(handed));
    EXPECT_FALSE(handed.serverNamed);
    EXPECT_FALSE(handed.senderNamed);
    EXPECT_EQ(handed.recipient, u"MÜLLER");
}

TEST(SendNetMessageTest, BuffersEndInOneZeroCodeUnit)
{
    // The buffer carries the zero code unit (4 units, 8 bytes), but the reported message length of
    // 6 does not.
    const std::vector<char16_t> buffer = tools::MessengerBuffer(QStringLiteral("abc"));
    EXPECT_EQ(buffer, (std::vector<char16_t> { u'a', u'b', u'c', u'\0' }));
    EXPECT_EQ(buffer.size() * sizeof(char16_t), 8u);
    EXPECT_EQ(tools::MessageByteLength(QStringLiteral("abc")), 6u);
}

TEST(SendNetMessageTest, OnlyNerrSuccessIsSuccess)
{
    // Each status other than NERR_Success, including a plain nonzero value, must make
    // SendNetMessage return false.
    for (const os::NET_API_STATUS status :
        { os::NERR_Success, os::NERR_NameNotFound, os::NERR_NetworkError, os::NET_API_STATUS { 1 } }) {
        Handed handed;
        EXPECT_EQ(tools::SendNetMessage(QStringLiteral("ALICE"), QStringLiteral("hi"), recorder(handed, status)),
            status == os::NERR_Success)
            << "status " << status;
    }
}

} // namespace
