#include "app/Form1.h"
#include "tests/messenger/SambaNamespace.h"
#include "tests/support/Form1Probe.h"

#include <QFile>

#include <vector>

#include <gtest/gtest.h>

namespace {

using testsupport::SambaNamespace;

// A real WinPopup receiver in a network namespace of the test's own; the
// message goes out through the window's NetSendMessage, as Send Message
// sends it, and the sender finds the receiver by broadcast in that namespace.
class DeliveryTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = SambaNamespace::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        if (!samba.create())
            GTEST_SKIP() << "this machine allows no network namespace";
        const QString failed = samba.start(kRecipient);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n" << samba.log().toStdString();
    }

    void startReceiver(bool acceptMessages)
    {
        const QString failed = samba.startReceiver(acceptMessages);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n" << samba.log().toStdString();
    }

    bool send(const QString& recipient, const QString& text)
    {
        bool sent = false;
        QByteArray configuration;
        const QString failed = samba.runAsSender([&] {
            QFile file(QStringLiteral("/etc/samba/smb.conf"));
            if (file.open(QIODevice::ReadOnly))
                configuration = file.readAll();
            sent = form.NetSendMessage(recipient, QStringLiteral("0"), text);
        });
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
        // The machine's own configuration must take no part.
        EXPECT_TRUE(configuration.contains("netbios name = LVSEND"));
        return sent;
    }

    // A user's messenger name outside ASCII: it must reach the name service
    // in the code page as well.
    const QString kRecipient = QStringLiteral("MÜLLER");
    SambaNamespace samba;
    app::Form1 form;
};

TEST_F(DeliveryTest, TheTextArrivesIntact)
{
    startReceiver(true);

    ASSERT_TRUE(send(kRecipient, QStringLiteral("Grüße, Åsa — café"))) << samba.log().toStdString();
    ASSERT_TRUE(samba.waitForInbox(1)) << samba.log().toStdString();
    EXPECT_EQ(samba.inbox().at(0), QStringLiteral("Grüße, Åsa - café"));

    // Longer than the pieces smbclient converts at a time, with letters
    // outside ASCII across every piece's edge, and a line end (the receiver
    // stores the CR LF it gets as LF).
    const QString letters = QString(300, QChar(0x00FC)) + QStringLiteral("\r\nZweite Zeile: Ærø, Ñandú");
    ASSERT_TRUE(send(kRecipient, letters)) << samba.log().toStdString();
    ASSERT_TRUE(samba.waitForInbox(2)) << samba.log().toStdString();
    EXPECT_EQ(samba.inbox().at(1), QString(300, QChar(0x00FC)) + QStringLiteral("\nZweite Zeile: Ærø, Ñandú"));
}

// smbclient cuts a text silently where its reading stops, at a zero
// character, and sends a zero byte for an empty one: every text either
// arrives as it was written or is not sent at all.
TEST_F(DeliveryTest, EveryTextArrivesWholeOrNotAtAll)
{
    startReceiver(true);
    const QString a(1598, QLatin1Char('a'));
    const struct {
        const char* name;
        QString text;
        bool whole;
    } cases[] = {
        { "as long as smbclient reads", a, true },
        { "one letter more", a + QLatin1Char('a'), false },
        { "a line end read last, its CR LF past the limit", a.left(1597) + QLatin1Char('\n'), true },
        { "a typed CR LF read last", a.left(1597) + QStringLiteral("\r\n"), true },
        { "a line end read past the limit", a + QLatin1Char('\n'), false },
        { "short lines up to the limit", QStringLiteral("a\n").repeated(533), true },
        { "one short line more", QStringLiteral("a\n").repeated(534), false },
        { "a letter after a line end, read last", a.left(1595) + QStringLiteral("\nb"), true },
        { "a letter after a line end, past the limit", a.left(1596) + QStringLiteral("\nb"), false },
        { "letters of the code page's upper half", QString(1598, QChar(0x00FC)), true },
        { "empty", QString(), false },
        { "a zero character", QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), false },
    };
    QStringList arrived;
    std::vector<const char*> arrivedCases;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool sent = send(kRecipient, c.text);
        EXPECT_EQ(sent, c.whole) << samba.log().toStdString();
        if (!sent)
            continue;
        // The receiver stores each CR LF it gets as LF.
        arrived << QString(c.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        arrivedCases.push_back(c.name);
        ASSERT_TRUE(samba.waitForInbox(static_cast<int>(arrived.size()))) << samba.log().toStdString();
    }
    // What was sent arrived as written; nothing of a refused text arrived.
    const QStringList inbox = samba.inbox();
    ASSERT_EQ(inbox.size(), arrived.size());
    for (qsizetype i = 0; i < inbox.size(); ++i)
        EXPECT_EQ(inbox.at(i), arrived.at(i)) << arrivedCases[static_cast<size_t>(i)];
}

TEST_F(DeliveryTest, ARefusedMessageIsNotDelivered)
{
    startReceiver(false);
    EXPECT_FALSE(send(kRecipient, QStringLiteral("hello")));
    EXPECT_FALSE(app::Form1Probe::ended(form));
    EXPECT_TRUE(samba.inbox().isEmpty());
}

TEST_F(DeliveryTest, AnUnknownNameIsNotDelivered)
{
    startReceiver(true);
    EXPECT_FALSE(send(QStringLiteral("NOBODYHERE"), QStringLiteral("hello")));
    EXPECT_FALSE(app::Form1Probe::ended(form));
    EXPECT_TRUE(samba.inbox().isEmpty());
}

} // namespace
