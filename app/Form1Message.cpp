// Send Message: a network pop-up message to the user of a row.
#include "app/Form1.h"

#include "os/Dialogs.h"
#include "tools/NetMessage.h"

namespace app {

bool Form1::NetSendMessage(const QString& RcptToUser, const QString& /*FromUser*/, const QString& BodyMessage)
{
    // The local machine names itself as the sender; a sender name of our own
    // choosing is not passed on.
    return tools::SendNetMessage(RcptToUser, BodyMessage, os::NetMessageBufferSend);
}

void Form1::mnuSendMess_Click()
{
    // The menu also shows over an empty list or empty space: then there is
    // nobody to send to.
    const platform::ListItem selected = ListView2->SelectedItem();
    if (selected.isNull())
        return;
    const QString recipient = selected.Text();
    const QString answer = os::InputBox(QStringLiteral("Please enter message to send"), QStringLiteral("Lorvane - Send Message"));
    if (answer.isEmpty())
        return;
    // Whether it went out or not, the user is told nothing.
    NetSendMessage(recipient, QStringLiteral("0"), answer);
}

} // namespace app
