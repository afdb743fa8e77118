#include "platform/ModalBox.h"

#include "platform/X11State.h"

#include <QDialog>
#include <QPointer>

namespace platform {

int ExecModal(QDialog& box)
{
    // The owner may be gone by the time the box has closed.
    const QPointer<QWidget> owner = box.parentWidget() ? box.parentWidget()->window() : nullptr;
    const int result = box.exec();
    // A window manager gives the keyboard back by its own rules; and a
    // window hidden or minimised takes none (an activation would restore it).
    if (owner && owner->isVisible() && !Minimised(*owner) && !WindowManagerRunning(*owner))
        owner->activateWindow();
    return result;
}

} // namespace platform
