// Send Message: a network pop-up message to the user of a row.
#include "app/Form1.h"

namespace app {

bool Form1::NetSendMessage(const QString& /*RcptToUser*/, const QString& /*FromUser*/, const QString& /*BodyMessage*/)
{
    return false;
}

void Form1::mnuSendMess_Click() { }

} // namespace app
