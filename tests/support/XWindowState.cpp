#include "XWindowState.h"

#include <QRegularExpression>
#include <QTest>
#include <QWidget>

namespace testsupport {
namespace {

constexpr int kToolMs = 10000;
constexpr int kSettleMs = 5000;

} // namespace

QString WindowManagerState(const XServer& server, WId window)
{
    const ProgramResult property = RunProgram(QStringLiteral("xprop"),
        { QStringLiteral("-display"), server.display(), QStringLiteral("-id"), QString::number(window),
            QStringLiteral("WM_STATE") },
        kToolMs);
    if (property.exitCode != 0)
        return {};
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("window state:\\s*(\\w+)")).match(QString::fromLocal8Bit(property.output));
    return match.hasMatch() ? match.captured(1) : QString();
}

bool WindowManagerCaughtUp(const XServer& server)
{
    QWidget probe;
    probe.setWindowTitle(QStringLiteral("probe"));
    probe.resize(16, 16);
    probe.show();
    return QTest::qWaitFor([&] { return WindowManagerState(server, probe.winId()) == QStringLiteral("Normal"); }, kSettleMs);
}

} // namespace testsupport
