/*
 * Registers the extended common control classes, then creates and shows Form1 and returns it for
 * main to own.
 */
#include "app/Main.h"

#include "app/Form1.h"
#include "os/CommonControls.h"

namespace app {

Form1* Main()
{
    os::INITCOMMONCONTROLSEX record;
    record.dwSize = sizeof(record);
    record.dwICC = os::ICC_USEREX_CLASSES;
    os::InitCommonControlsEx(&record);

    auto* form = new Form1;
    form->Show();
    return form;
}

} // namespace app
