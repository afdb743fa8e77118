// Help and the About box.
#include "app/Form1.h"

namespace app {

void Form1::mnuHelp_Click() { }

void Form1::mnuAbout_Click() { }

} // namespace app
