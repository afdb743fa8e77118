#include "app/Main.h"
#include "app/Fonts.h"
#include "app/Form1.h"
#include "app/WidgetDialogs.h"
#include "os/ChildSignal.h"
#include "os/StandardDescriptors.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    // Before the toolkit opens its display connection, which would otherwise
    // take a closed error output's number and receive the first warning.
    os::OpenClosedStandardDescriptors();
    os::RestoreChildSignal();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lorvane"));
    QApplication::setApplicationVersion(QStringLiteral(LORVANE_VERSION));
    app::LoadFonts();
    app::WidgetDialogs dialogs;
    os::SetDialogProvider(&dialogs);

    std::unique_ptr<app::Form1> form(app::Main());
    // The window may already be gone: closed during the first load.
    if (!form || !form->isVisible())
        return 0;
    return application.exec();
}
