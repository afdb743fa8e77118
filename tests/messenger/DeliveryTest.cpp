#include "app/Form1.h"
#include "tests/messenger/SambaNamespace.h"
#include "tests/support/Form1Probe.h"

#include <QFile>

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
