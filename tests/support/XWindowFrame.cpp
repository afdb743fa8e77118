/*
 * Finds the rectangle of a window's outermost frame on screen by climbing the window tree with
 * xwininfo. windowInfo parses one report into the window's area, border width, parent and root;
 * FrameArea repeats this, moving to the parent each time, and stops at the window whose parent is
 * the root. Any report that cannot be read ends the climb with an empty rectangle.
 */
#include "XWindowFrame.h"

#include <QRegularExpression>

#include <optional>

namespace testsupport {
namespace {

constexpr int kToolMs = 10000;

struct WindowInfo {
    QRect area; // inside the border, screen coordinates
    int border = 0;
    WId parent = 0;
    WId root = 0;
};

std::optional<WindowInfo> windowInfo(const XServer& server, WId window)
{
    const ProgramResult info = RunProgram(QStringLiteral("xwininfo"),
        { QStringLiteral("-display"), server.display(), QStringLiteral("-id"), QString::number(window),
            QStringLiteral("-children"), QStringLiteral("-stats") },
        kToolMs);
    if (info.exitCode != 0)
        return std::nullopt;
    const QString text = QString::fromLocal8Bit(info.output);
    const auto number = [&](const QString& label) {
        const QRegularExpressionMatch match
            = QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(":\\s*(-?\\d+)")).match(text);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    const auto id = [&](const QString& label) {
        const QRegularExpressionMatch match
            = QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(":\\s*0x([0-9a-fA-F]+)")).match(text);
        return match.hasMatch() ? match.captured(1).toULongLong(nullptr, 16) : 0;
    };
    WindowInfo result;
    result.area = QRect(number(QStringLiteral("Absolute upper-left X")), number(QStringLiteral("Absolute upper-left Y")),
        number(QStringLiteral("Width")), number(QStringLiteral("Height")));
    result.border = number(QStringLiteral("Border width"));
    result.parent = id(QStringLiteral("Parent window id"));
    result.root = id(QStringLiteral("Root window id"));
    // Any field that could not be read gives no result rather than a wrong rectangle.
    if (result.area.width() <= 0 || result.area.height() <= 0 || result.border < 0 || !result.parent || !result.root)
        return std::nullopt;
    return result;
}

} // namespace

QRect FrameArea(const XServer& server, WId window)
{
    // A window manager may nest the window in more than one window of its
    // own; the outermost is the frame.
    for (int depth = 0; depth < 16; ++depth) {
        const std::optional<WindowInfo> info = windowInfo(server, window);
        if (!info)
            return {};
        if (info->parent == info->root)
            return info->area.marginsAdded(QMargins(info->border, info->border, info->border, info->border));
        window = info->parent;
    }
    // Sixteen levels without reaching the root give an empty rectangle.
    return {};
}

} // namespace testsupport
