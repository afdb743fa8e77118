#include "app/Form2.h"

#include "app/Fonts.h"
#include "app/PictureBox.h"
#include "app/Twips.h"
#include "app/VersionLine.h"
#include "os/Process.h"
#include "os/ShellExecute.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWindow>

namespace app {
namespace {

const QColor kFormGrey(224, 224, 224);

// The maker's page; the link shows it with its final "/" and opens it
// without.
const QString kWebAddress = QStringLiteral("https://lorvane.example.org/");

// The hot spot stored in the cursor file: the tip of the pointing finger.
constexpr int kHandHotSpotX = 12;
constexpr int kHandHotSpotY = 1;

template <typename Widget> Widget* place(Widget* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(Px(left), Px(top), Px(width), Px(height));
    return widget;
}

QLabel* label(QWidget* parent, const char* name, int left, int top, int width, int height, const QColor& text)
{
    auto* result = place(new QLabel(parent), name, left, top, width, height);
    result->setTextFormat(Qt::PlainText);
    result->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    result->setAutoFillBackground(true);
    QPalette palette = result->palette();
    palette.setColor(QPalette::Window, kFormGrey);
    palette.setColor(QPalette::WindowText, text);
    result->setPalette(palette);
    result->setFont(DefaultFont());
    return result;
}

} // namespace

Form2::Form2(QWidget* owner)
    : QDialog(
        owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Lorvane - About"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/lorvane-icon.bmp")));
    setFont(DefaultFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kFormGrey);
    setPalette(palette);
    setAutoFillBackground(true);
    setFixedSize(Px(3930), Px(4980));
    buildControls();
    Form_Load();
}

void Form2::buildControls()
{
    // The title picture fills the inside of a sunken two-pixel border.
    Picture1 = place(new QLabel(this), "Picture1", 0, 0, 3975, 1260);
    Picture1->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setPixmap(QPixmap(QStringLiteral(":/assets/about-title.gif")));

    const QColor buttonText = palette().color(QPalette::ButtonText);
    Label1 = label(this, "Label1", 120, 1320, 3735, 255, buttonText);
    Label2 = label(this, "Label2", 0, 1680, 3855, 375, buttonText);
    Label2->setText(QStringLiteral("Written for the administrators of WINS networks."));

    Picture3 = place(new PictureBox(this), "Picture3", 0, 2160, 3945, 2835);
    Picture3->setPicture(QImage(QStringLiteral(":/assets/about-panel.bmp")));

    Label12 = label(Picture3, "Label12", 120, 2520, 3615, 255, QColor(0, 0, 255));
    QFont link = Label12->font();
    link.setUnderline(true);
    Label12->setFont(link);
    Label12->setText(kWebAddress);
    Label12->setCursor(QCursor(QPixmap(QStringLiteral(":/assets/hand.cur")), kHandHotSpotX, kHandHotSpotY));
    Label12->installEventFilter(this);

    for (QWidget* picture : { static_cast<QWidget*>(Picture1), static_cast<QWidget*>(Picture3) })
        picture->setFocusPolicy(Qt::NoFocus);
}

void Form2::Form_Load()
{
    Label1->setText(VersionLine(LORVANE_VERSION_MAJOR, LORVANE_VERSION_MINOR, LORVANE_VERSION_PATCH));
}

void Form2::Label12_Click()
{
    QString address = Label12->text();
    if (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    // The box stays open whatever the shell makes of the request.
    os::ShellExecuteA(static_cast<os::HWND>(winId()), QStringLiteral("open"), address, QStringLiteral("1"), QStringLiteral("1"),
        os::SW_SHOWNORMAL);
}

bool Form2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && !m_placed && windowHandle()->isExposed()) {
        m_placed = true;
        const QRect owner = parentWidget()->window()->frameGeometry();
        const QPoint offset = frameGeometry().center() - owner.center();
        if (offset.manhattanLength() > 1)
            placeOverOwner(windowHandle()->frameMargins());
    }
    if (watched == Label12 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && Label12->rect().contains(mouse->position().toPoint()))
            Label12_Click();
    }
    return QDialog::eventFilter(watched, event);
}

void Form2::setVisible(bool visible)
{
    const bool opening = visible && !isVisible();
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // Before the box is framed its frame is unknown; the owner's is the best
    // guess, as a window manager frames both alike.
    if (opening && owner)
        placeOverOwner(owner->windowHandle() ? owner->windowHandle()->frameMargins() : QMargins());
    QDialog::setVisible(visible);
    // Once the box is on screen its own frame is known, and the first
    // exposure puts right what the guess missed.
    if (opening && owner && windowHandle()) {
        m_placed = false;
        windowHandle()->installEventFilter(this);
    }
}

void Form2::placeOverOwner(const QMargins& frame)
{
    const QRect ownerFrame = parentWidget()->window()->frameGeometry();
    const QSize outer = size().grownBy(frame);
    const QPoint frameTopLeft = ownerFrame.center() - QPoint(outer.width() / 2, outer.height() / 2) + QPoint(1, 1);
    if (!testAttribute(Qt::WA_WState_Created)) {
        // A window not made yet is placed by its frame: the window manager
        // puts the frame where it is asked to.
        move(frameTopLeft);
    } else {
        setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), size()));
    }
}

void Form2::keyPressEvent(QKeyEvent* event)
{
    // The box has no button: Esc does not cancel it and Enter has nothing to
    // press.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace app
