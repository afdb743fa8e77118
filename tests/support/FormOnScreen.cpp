/*
 * Sets up the main window with a sandbox program folder. That folder holds a copy of lorvane-cmd
 * and a winsdmp shell script that the test controls, and it serves as the application path until
 * destruction. A control is located on screen from the server's window area plus the control's
 * offset in the form. That area is cut from a screenshot and compared with Qt's own grab, and both
 * pictures are saved on a mismatch.
 */
#include "FormOnScreen.h"

#include "os/Environment.h"

#include <QDir>
#include <QFile>

namespace testsupport {

FormOnScreen::FormOnScreen()
{
    const QString programFolder = sandbox.makeFolder(QStringLiteral("program"));
    QFile::copy(QStringLiteral(LORVANE_BIN_DIR "/lorvane-cmd"), programFolder + QStringLiteral("/lorvane-cmd"));
    // A dump tool exists from the start, printing nothing and exiting with 0, until a test
    // replaces it.
    setDumpTool("true\n");
    os::SetAppPathForTesting(programFolder);
}

FormOnScreen::~FormOnScreen()
{
    // Puts the build folder back as the application path, since the sandbox folder goes away with
    // this object.
    os::SetAppPathForTesting(QStringLiteral(LORVANE_BIN_DIR));
}

void FormOnScreen::setDumpTool(const QByteArray& body)
{
    sandbox.writeScript(QStringLiteral("program/winsdmp"), body);
}

QString FormOnScreen::writeThreeUserDump()
{
    const auto line = [](const char* name, int type, const char* address) {
        // Names are padded with spaces to 15 characters without truncation: "BOB" becomes "BOB"
        // followed by 12 spaces.
        const QByteArray padded = QByteArray(name).leftJustified(15, ' ');
        return "1,\"" + padded + "\"," + QByteArray::number(type) + ",1,1,0,0,0,1,1,64," + address + ",WINS01\r\n";
    };
    // Loopback addresses only: nothing a test does with a row may reach
    // another host.
    return sandbox.writeFile(QStringLiteral("dump.txt"),
        "WINS database\r\n" + line("ALICE", 3, "127.0.0.3") + line("WS-C", 0, "127.0.0.3") + line("BOB", 3, "127.0.0.1")
            + line("WS-A", 0, "127.0.0.1") + line("CAROL", 3, "127.0.0.2") + line("WS-B", 0, "127.0.0.2"));
}

void FormOnScreen::showWithThreeUsers()
{
    const QString dump = writeThreeUserDump();
    setDumpTool("cat '" + dump.toLocal8Bit() + "'\n");
    // Queued before Show(), so the answer is ready for the first prompt the window raises.
    dialogs.answerNextPrompt(QStringLiteral("demo"));
    form.Show();
}

void LoadedFormOnScreen::SetUp()
{
    FormOnScreen::SetUp();
    // The base SetUp's GTEST_SKIP and GTEST_FAIL return only from that function, so this one must
    // check and stop too.
    if (IsSkipped() || HasFatalFailure())
        return;
    if (GetParam().windowManager) {
        ASSERT_TRUE(server().startWindowManager()) << server().failure().toStdString();
    }
    showWithThreeUsers();
    ASSERT_EQ(form.ListView2->ListItems().Count(), 3);
}

QRect FormOnScreen::onScreenRect(const QWidget& control) const
{
    const QRect window = server().windowArea(form.winId());
    if (window.isEmpty())
        return {};
    // The control's offset in the form is added to where the server put the window: a window at
    // (100,50) and a control at (10,20) give (110,70).
    return QRect(window.topLeft() + control.mapTo(&form, QPoint(0, 0)), control.size());
}

QImage FormOnScreen::onScreen(const QImage& screen, const QWidget& control) const
{
    const QRect rect = onScreenRect(control);
    return rect.isEmpty() || screen.isNull() ? QImage() : screen.copy(rect);
}

QImage FormOnScreen::onScreen(const QWidget& control) const
{
    return onScreen(server().screenshot(), control);
}

QImage FormOnScreen::painted(const QWidget& control) const
{
    // grab() is not const, hence the cast; the picture is converted to a fixed RGB32 format.
    return const_cast<app::Form1&>(form)
        .grab(QRect(control.mapTo(&form, QPoint(0, 0)), control.size()))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

testing::AssertionResult FormOnScreen::showsAsPainted(const QImage& shown, const QImage& expected, const QString& label) const
{
    if (shown.isNull())
        return testing::AssertionFailure() << label.toStdString() << ": no screenshot";
    const qsizetype differ = DifferentPixels(shown, expected);
    if (differ == 0)
        return testing::AssertionSuccess();
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    QString name = QString::fromLatin1(test->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(test->name())
        + QLatin1Char('-') + label;
    // Parameterized test names contain slashes, which would otherwise make subfolders in the file
    // name.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString folder = QStringLiteral(LORVANE_BIN_DIR "/../tests/display-shots");
    QDir().mkpath(folder);
    shown.save(folder + QLatin1Char('/') + name + QStringLiteral("-screen.png"));
    expected.save(folder + QLatin1Char('/') + name + QStringLiteral("-painted.png"));
    return testing::AssertionFailure() << label.toStdString() << ": " << differ << " of " << expected.width() << "x"
                                       << expected.height() << " pixels differ from what Qt paints (pictures in "
                                       << folder.toStdString() << ")";
}

} // namespace testsupport
