#include "app/Form1.h"

#include "app/Fonts.h"
#include "app/Twips.h"
#include "platform/X11State.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWindow>

#include <limits>

namespace app {
namespace {

const QColor kFormGrey(224, 224, 224);

// Places a control by its design rectangle in twips.
template <typename Widget> Widget* place(Widget* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(Px(left), Px(top), Px(width), Px(height));
    return widget;
}

QLabel* caption(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height)
{
    auto* label = place(new QLabel(text, parent), name, left, top, width, height);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, kFormGrey);
    palette.setColor(QPalette::WindowText, palette.color(QPalette::ButtonText));
    label->setPalette(palette);
    label->setFont(CaptionFont(8.25));
    return label;
}

QImage asset(const char* name)
{
    return QImage(QStringLiteral(":/assets/") + QString::fromLatin1(name)).convertToFormat(QImage::Format_RGB32);
}

} // namespace

Form1::Form1(QWidget* parent)
    : QMainWindow(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Lorvane"));
    setWindowIcon(QIcon(QPixmap::fromImage(asset("lorvane-icon.bmp"))));
    setFont(DefaultFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kFormGrey);
    setPalette(palette);
    setAutoFillBackground(true);

    buildControls();
    buildMenus();
    connectEvents();
    SetWidth(TraceClosedWidth);
}

Form1::~Form1() = default;

void Form1::buildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setAutoFillBackground(true);
    setCentralWidget(client);

    Picture1 = place(new PictureBox(client), "Picture1", 0, 0, 5700, 5700);
    Picture1->setPicture(asset("panel-user.bmp"));

    Label1 = caption(Picture1, "Label1", QStringLiteral("Find By USERNAME"), 120, 360, 1575, 255);
    Label2 = caption(Picture1, "Label2", QStringLiteral("Find By COMPUTERNAME"), 1800, 360, 2055, 255);
    Label3 = caption(Picture1, "Label3", QStringLiteral("Find By IP ADDRESS"), 3960, 360, 1575, 255);

    auto textBox = [this](const char* name, int left, int width) {
        auto* box = place(new QLineEdit(Picture1), name, left, 600, width, 375);
        box->setFont(CaptionFont(8.25));
        // The boxes take any length: a text cut at the line edit's default
        // limit would search for a shorter prefix than the one pasted.
        box->setMaxLength(std::numeric_limits<int>::max());
        box->installEventFilter(this);
        return box;
    };
    Text1 = textBox("Text1", 120, 1575);
    Text2 = textBox("Text2", 1800, 2055);
    Text3 = textBox("Text3", 3960, 1575);

    ListView2 = place(new platform::ListView(Picture1), "ListView2", 120, 1080, 5415, 3375);
    ListView2->setFont(CaptionFont(8.25));

    Label4 = caption(Picture1, "Label4", QString(), 120, 4560, 2535, 375);
    Label4->setFont(CaptionFont(12, true));

    // The gauge and its hidden buffer: drawing surfaces on the system's
    // window colour, which shows only before the first update.
    const QRgb windowColour = QApplication::palette().color(QPalette::Base).rgb();
    Picture3 = place(new PictureBox(Picture1), "Picture3", 3480, 4560, 2055, 375);
    Picture3->UseAsDrawingSurface(windowColour);
    Picture4 = place(new PictureBox(Picture1), "Picture4", 3480, 4560, 2055, 375);
    Picture4->UseAsDrawingSurface(windowColour);
    Picture4->Hide();

    Command1 = place(new QPushButton(QStringLiteral("Reload"), Picture1), "Command1", 1920, 5040, 1695, 375);
    Command1->setFont(CaptionFont(9.75, true));
    QPalette buttonPalette = Command1->palette();
    buttonPalette.setColor(QPalette::Button, kFormGrey);
    Command1->setPalette(buttonPalette);

    Label5 = place(new QLabel(Picture1), "Label5", 3720, 5160, 1815, 255);
    Label5->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label5->setAutoFillBackground(true);
    // Unlike the captions, the count sits on the system's button face, not
    // on the form's grey.
    Label5->setBackgroundRole(QPalette::Button);
    Label5->setForegroundRole(QPalette::ButtonText);

    Picture2 = place(new PictureBox(client), "Picture2", 5760, 0, 4530, 5685);
    Picture2->setPicture(asset("panel-trace.bmp"));
    lvwTrace = place(new platform::ListView(Picture2), "lvwTrace", 120, 240, 4335, 4935);
    lvwTrace->setFont(CaptionFont(8.25));
    Command2 = place(new QPushButton(QStringLiteral("Close Trace"), Picture2), "Command2", 1800, 5280, 975, 255);

    // The master list lies below the client area: storage, never seen.
    ListView1 = place(new platform::ListView(client), "ListView1", 120, 5760, 10095, 3015);
    ListView1->setFocusPolicy(Qt::NoFocus);
    // Hidden, it keeps no layout of its rows; in the visible list's font,
    // its rows are measured once per load for both lists.
    ListView1->hide();
    ListView1->setFont(CaptionFont(8.25));

    for (QWidget* box : { static_cast<QWidget*>(Picture1), static_cast<QWidget*>(Picture2), static_cast<QWidget*>(Picture3),
             static_cast<QWidget*>(Picture4) })
        box->setFocusPolicy(Qt::NoFocus);

    // The design's tab order among the controls that take the focus.
    setTabOrder(Command1, Text3);
    setTabOrder(Text3, Text2);
    setTabOrder(Text2, Text1);
    setTabOrder(Text1, Command2);
    setTabOrder(Command2, ListView2);
    setTabOrder(ListView2, lvwTrace);
}

void Form1::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setNativeMenuBar(false);
    mnuConfig = bar->addAction(QStringLiteral("&Configuration"));
    mnuConfig->setObjectName(QStringLiteral("mnuConfig"));
    mnuAboutx = bar->addMenu(QStringLiteral("&About"));
    mnuAboutx->setObjectName(QStringLiteral("mnuAboutx"));
    mnuHelp = mnuAboutx->addAction(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuAbout = mnuAboutx->addAction(QStringLiteral("&About"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));

    // Never on the menu bar: these two appear only as pop-ups at the pointer.
    mnuTools = new QMenu(QStringLiteral("Tools"), this);
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    mnuPing = mnuTools->addAction(QStringLiteral("&Ping"));
    mnuPing->setObjectName(QStringLiteral("mnuPing"));
    mnuSendMess = mnuTools->addAction(QStringLiteral("&Send Message"));
    mnuSendMess->setObjectName(QStringLiteral("mnuSendMess"));
    mnuTrace = mnuTools->addAction(QStringLiteral("&Trace Route"));
    mnuTrace->setObjectName(QStringLiteral("mnuTrace"));
    mnuT = new QMenu(QStringLiteral("Trace"), this);
    mnuT->setObjectName(QStringLiteral("mnuT"));
    mnuTelnet = mnuT->addAction(QStringLiteral("&Telnet"));
    mnuTelnet->setObjectName(QStringLiteral("mnuTelnet"));
}

void Form1::connectEvents()
{
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(ListView2, &platform::ListView::ColumnClick, this, &Form1::ListView2_ColumnClick);
    connect(ListView2, &platform::ListView::MouseUp, this, &Form1::ListView2_MouseUp);
    connect(lvwTrace, &platform::ListView::MouseUp, this, &Form1::lvwTrace_MouseUp);
    connect(mnuConfig, &QAction::triggered, this, &Form1::mnuConfig_Click);
    connect(mnuHelp, &QAction::triggered, this, &Form1::mnuHelp_Click);
    connect(mnuAbout, &QAction::triggered, this, &Form1::mnuAbout_Click);
    connect(mnuPing, &QAction::triggered, this, &Form1::mnuPing_Click);
    connect(mnuSendMess, &QAction::triggered, this, &Form1::mnuSendMess_Click);
    connect(mnuTrace, &QAction::triggered, this, &Form1::mnuTrace_Click);
    connect(mnuTelnet, &QAction::triggered, this, &Form1::mnuTelnet_Click);
}

void Form1::Show()
{
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
        // Closed during the first load: the work folder is gone already.
        if (m_ended || m_closed)
            return;
    }
    show();
}

void Form1::SetWidth(int twips)
{
    m_width = twips;
    applyWidthUnlessMinimised();
}

void Form1::applyWidthUnlessMinimised()
{
    // Qt's X11 platform sets a window it holds as minimised back to normal
    // whenever it is given a size, so every load or search would bring back
    // a window the user minimised. The minimised window keeps its size and
    // takes this one when the user restores it. Qt's platform window learns
    // of a minimise as soon as the program reads it from the server, the
    // widget only once that event has been handled: a click or key read in
    // the same batch and handled before it finds the widget normal. So the
    // server is asked too.
    if (platform::Minimised(*this)) {
        m_widthPending = true;
        return;
    }
    applyWidth();
}

void Form1::applyWidth()
{
    m_widthPending = false;
    // Qt sizes the client area; the frame is the window manager's. The menu
    // bar sits inside our window, above the design's client area.
    const QSize client(Px(m_width - FrameWidth), Px(5715) + menuBar()->sizeHint().height());
    setFixedSize(client);
    // A resize from outside (no window manager, or one that ignores the size
    // hints) leaves the limits as they were, so setting them again changes
    // nothing; the size itself is set, here and on the display, even where
    // the toolkit believes it holds already.
    resize(client);
    // Only a window on the display can have been resized from outside; one
    // not shown yet keeps the state it is to be shown in.
    if (QWindow* window = windowHandle(); window != nullptr && isVisible())
        window->resize(client);
}

int Form1::Width() const
{
    return m_width;
}

void Form1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Restored: the window takes the width set while it was minimised, which
    // also undoes a resize from outside made before; unless the window
    // manager has minimised it again meanwhile.
    if (event->type() == QEvent::WindowStateChange && m_widthPending && !isMinimized())
        applyWidthUnlessMinimised();
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A held key repeats its press, not its release.
        if (!key->isAutoRepeat()) {
            const int shift = (key->modifiers() & Qt::ShiftModifier ? 1 : 0) | (key->modifiers() & Qt::ControlModifier ? 2 : 0)
                | (key->modifiers() & Qt::AltModifier ? 4 : 0);
            if (watched == Text1)
                Text1_KeyUp(key->key(), shift);
            else if (watched == Text2)
                Text2_KeyUp(key->key(), shift);
            else if (watched == Text3)
                Text3_KeyUp(key->key(), shift);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent* event)
{
    EndTrace();
    int16_t cancel = 0;
    Form_Unload(cancel);
    if (cancel) {
        event->ignore();
    } else {
        m_closed = true;
        event->accept();
    }
}

} // namespace app
