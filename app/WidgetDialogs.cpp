#include "app/WidgetDialogs.h"

#include "platform/ModalBox.h"
#include "platform/X11State.h"

#include <QApplication>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>

namespace app {
namespace {

// The window a box opens over: the active one, else the main window while
// it is on the screen. Qt learns of an activation only once it has handled
// the event, so a box that follows another at once (the load's failure
// right after the prompt for the server) finds no window active, though the
// main window has the keyboard again. A minimised window owns no box: the
// box would go with it, out of sight.
QWidget* boxOwner()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(window) != nullptr && window->isVisible() && !platform::Minimised(*window))
            return window;
    }
    return nullptr;
}

} // namespace

int WidgetDialogs::msgBox(const QString& prompt, int style, const QString& title)
{
    QMessageBox box(boxOwner());
    box.setWindowTitle(title);
    box.setText(prompt);
    switch (style & 0x70) {
    case os::vbCritical:
        box.setIcon(QMessageBox::Critical);
        break;
    case os::vbExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    platform::ExecModal(box);
    return os::vbOK;
}

QString WidgetDialogs::inputBox(const QString& prompt, const QString& title)
{
    QInputDialog box(boxOwner());
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextEchoMode(QLineEdit::Normal);
    return platform::ExecModal(box) == QDialog::Accepted ? box.textValue() : QString();
}

} // namespace app
