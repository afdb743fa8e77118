/*
 * Drives the Send Message menu action of Form1 against a list of two users and checks what reaches
 * smbclient. The action must show exactly one prompt and send the answer to the user in the
 * selected row; it sends nothing when there is no selection or no text. FakeSmbclient records each
 * run's arguments and standard input, and ScriptedDialogs records every dialog shown and supplies
 * prompt answers. Later tests call NetSendMessage directly to check the sender name and the
 * failure results.
 */
#include "app/Form1.h"
#include "tests/support/FakeSmbclient.h"
#include "tests/support/Form1Probe.h"
#include "tests/support/ScriptedDialogs.h"

#include <QItemSelectionModel>

#include <gtest/gtest.h>

#include <functional>

namespace {

using app::Form1Probe;
using testsupport::FakeSmbclient;
using testsupport::ScriptedDialogs;

// Every smbclient run is expected to start with these options and end with --message= followed by
// the recipient in code-page bytes.
const std::vector<QByteArray> kOptions = { "-N", "--option=unix charset=CP850", "--option=dos charset=CP850" };

std::vector<QByteArray> argumentsFor(const QByteArray& name)
{
    std::vector<QByteArray> arguments = kOptions;
    arguments.push_back("--message=" + name);
    return arguments;
}

// The main window with two user rows and, through a fake smbclient, a view
// of what reached the messenger.
class SendMessageTest : public testing::Test {
protected:
    // Builds a report view with three columns and two users; row 1 has a name outside ASCII, so
    // its code-page conversion is part of each send from that row.
    SendMessageTest()
    {
        platform::ListView& list = *form.ListView2;
        list.SetReportView();
        list.ColumnHeaders().Add(QStringLiteral("Username"), 100);
        list.ColumnHeaders().Add(QStringLiteral("Workstation"), 100);
        list.ColumnHeaders().Add(QStringLiteral("IPAddress"), 100);
        addRow(QStringLiteral("ALICE"), QStringLiteral("WS-ALICE"), QStringLiteral("192.0.2.10"));
        addRow(QStringLiteral("MÜLLER"), QStringLiteral("WS-MUELLER"), QStringLiteral("192.0.2.11"));
        list.Refresh();
    }

    void addRow(const QString& user, const QString& workstation, const QString& address)
    {
        platform::ListItem item = form.ListView2->ListItems().Add(user);
        item.SetSubItems(1, workstation);
        item.SetSubItems(2, address);
    }

    // ClearAndSelect together with Rows replaces any earlier selection with the whole row, leaving
    // exactly one selected user.
    void selectRow(int row)
    {
        form.ListView2->selectionModel()->select(
            form.ListView2->rows().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    void expectOnlyThePrompt(const ScriptedDialogs& dialogs)
    {
        // Asserting first guards the access to shown[0] below.
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("prompt"));
        EXPECT_EQ(dialogs.shown[0].prompt, QStringLiteral("Please enter message to send"));
        EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Lorvane - Send Message"));
    }

    app::Form1 form;
};

struct AnswerCase {
    const char* name;
    QString answer; // a null text cancels the prompt
    bool sent;
    // The bytes the fake smbclient should have read on standard input, in the code page.
    QByteArray standardInput;
};

void PrintTo(const AnswerCase& c, std::ostream* out)
{
    *out << c.name;
}

class SendMessageAnswerTest : public SendMessageTest, public testing::WithParamInterface<AnswerCase> { };

// Row 1 is the user whose name needs conversion, so every sent case also checks the converted
// --message argument.
TEST_P(SendMessageAnswerTest, SendsWhatWasTypedAndShowsNothing)
{
    const AnswerCase& c = GetParam();
    FakeSmbclient smbclient;
    ScriptedDialogs dialogs;
    dialogs.answerNextPrompt(c.answer);
    selectRow(1);

    Form1Probe::mnuSendMess_Click(form);

    expectOnlyThePrompt(dialogs);
    // A fatal check here keeps the argument checks from running when no run was expected.
    ASSERT_EQ(smbclient.runs(), c.sent ? 1 : 0);
    if (c.sent) {
        EXPECT_EQ(smbclient.arguments(), argumentsFor("M\x9ALLER"));
        EXPECT_EQ(smbclient.standardInput(), c.standardInput);
    }
}

// Both a cancelled prompt and an empty answer send nothing; blanks are neither trimmed nor
// refused, and go out as typed.
INSTANTIATE_TEST_SUITE_P(Answers, SendMessageAnswerTest,
    testing::Values(AnswerCase { "cancelled", QString(), false, {} },
        AnswerCase { "nothing_typed", QStringLiteral(""), false, {} },
        AnswerCase { "blanks_only_go_unchanged", QStringLiteral("   "), true, "   " },
        AnswerCase { "a_text", QStringLiteral(" Lunch at noon? "), true, " Lunch at noon? " },
        AnswerCase { "letters_outside_ascii", QStringLiteral("Grüße, Åsa"), true,
            "Gr\x81\xE1"
            "e, \x8Fsa" }),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// First nothing is selected, then the list is emptied; in both states the prompt must never
// appear.
TEST_F(SendMessageTest, WithoutASelectedRowNothingIsAsked)
{
    FakeSmbclient smbclient;
    ScriptedDialogs dialogs;
    dialogs.answerNextPrompt(QStringLiteral("hello"));
    Form1Probe::mnuSendMess_Click(form);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(smbclient.runs(), 0);

    form.ListView2->ListItems().Clear();
    Form1Probe::mnuSendMess_Click(form);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(smbclient.runs(), 0);
}

TEST_F(SendMessageTest, AFailedSendShowsNothing)
{
    // The fake exits with 0 but reports a refusal on standard error; the window must show no error
    // and must not end.
    FakeSmbclient smbclient(0, "cli_message returned NT_STATUS_REQUEST_NOT_ACCEPTED\n");
    ScriptedDialogs dialogs;
    dialogs.answerNextPrompt(QStringLiteral("hello"));
    selectRow(0);
    Form1Probe::mnuSendMess_Click(form);
    expectOnlyThePrompt(dialogs);
    EXPECT_EQ(smbclient.runs(), 1);
    EXPECT_FALSE(Form1Probe::ended(form));
}

// Answers the prompt after moving the selection to another row, as a user
// could while a prompt without an owner is open.
class SelectionMovingDialogs final : public os::DialogProvider {
public:
    explicit SelectionMovingDialogs(std::function<void()> move)
        : m_move(std::move(move))
    {
        os::SetDialogProvider(this);
    }
    ~SelectionMovingDialogs() override { os::SetDialogProvider(nullptr); }
    int msgBox(const QString&, int, const QString&) override { return os::vbOK; }
    QString inputBox(const QString&, const QString&) override
    {
        m_move();
        return QStringLiteral("hello");
    }

private:
    std::function<void()> m_move;
};

// Row 0 is selected before the prompt and row 1 while it is open; the message must still go to row
// 0.
TEST_F(SendMessageTest, TheRecipientIsTheRowSelectedBeforeThePrompt)
{
    FakeSmbclient smbclient;
    selectRow(0);
    SelectionMovingDialogs dialogs([this] { selectRow(1); });
    Form1Probe::mnuSendMess_Click(form);
    ASSERT_EQ(smbclient.runs(), 1);
    EXPECT_EQ(smbclient.arguments(), argumentsFor("ALICE"));
}

TEST_F(SendMessageTest, TheSenderNameIsNeverPassedOn)
{
    FakeSmbclient smbclient;
    // The sender name given here must not appear among smbclient's arguments.
    EXPECT_TRUE(form.NetSendMessage(QStringLiteral("ALICE"), QStringLiteral("MALLORY"), QStringLiteral("hi")));
    EXPECT_EQ(smbclient.arguments(), argumentsFor("ALICE"));
    EXPECT_EQ(smbclient.standardInput(), QByteArray("hi"));
}

TEST_F(SendMessageTest, NetSendMessageIsFalseForAnyFailure)
{
    FakeSmbclient smbclient(1, "Connection to NOBODY failed. Error NT_STATUS_NOT_FOUND\n");
    EXPECT_FALSE(form.NetSendMessage(QStringLiteral("NOBODY"), QStringLiteral("0"), QStringLiteral("hi")));
    // "NO*BODY" is refused before any run, so only the first call starts smbclient and the run
    // count stays at 1.
    EXPECT_FALSE(form.NetSendMessage(QStringLiteral("NO*BODY"), QStringLiteral("0"), QStringLiteral("hi")));
    EXPECT_EQ(smbclient.runs(), 1);
}

} // namespace
