/*
 * Reads display modes from the kernel's DRM folder. ConnectorModes collects, for each connected
 * connector, the sizes listed in its modes file, and EnumDisplayModes matches those lists to the
 * primary screen of the running Qt application.
 */
#include "platform/DisplayModes.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

namespace zel {

QList<QList<QSize>> ConnectorModes(const QString &drmRoot)
{
    QList<QList<QSize>> connectors;
    const QDir root(drmRoot);
    // Connectors are named after their card ("card0-HDMI-A-1"); the cards themselves have no modes.
    const QStringList entries =
        root.entryList({QStringLiteral("card*-*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Only the leading "width x height" of a line counts: "1920x1080i" gives 1920x1080, and lines
    // without that shape are skipped.
    static const QRegularExpression mode(QStringLiteral("^(\\d+)x(\\d+)"));
    for (const QString &entry : entries) {
        QFile status(root.filePath(entry + QStringLiteral("/status")));
        // The status file must read exactly "connected" after trimming; "disconnected" and
        // unreadable connectors are skipped.
        if (!status.open(QIODevice::ReadOnly) || status.readAll().trimmed() != "connected")
            continue;
        QFile modes(root.filePath(entry + QStringLiteral("/modes")));
        if (!modes.open(QIODevice::ReadOnly))
            continue;
        QList<QSize> sizes;
        for (const QByteArray &line : modes.readAll().split('\n')) {
            const QRegularExpressionMatch match = mode.match(QString::fromLatin1(line.trimmed()));
            if (match.hasMatch())
                sizes.append(QSize(match.captured(1).toInt(), match.captured(2).toInt()));
        }
        // A connected connector with no parsable mode is left out, so positions in the result need
        // not match the directory entries.
        if (!sizes.isEmpty())
            connectors.append(sizes);
    }
    return connectors;
}

QList<QSize> EnumDisplayModes(const QString &drmRoot)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // Converts to device pixels, as the kernel lists them: a 1280x720 screen at ratio 1.5 gives
    // 1920x1080.
    const QSize current = screen->size() * screen->devicePixelRatio();
    // The window system names no connector; the primary screen is the connector whose modes
    // hold the screen's size, or the only one there is.
    const QList<QList<QSize>> connectors = ConnectorModes(drmRoot);
    QList<QSize> modes;
    for (const QList<QSize> &connector : connectors) {
        // A lone connector is taken even when it lacks the current size; among several, the first
        // in name order holding it wins, and when none does the list stays empty.
        if (connectors.size() == 1 || connector.contains(current)) {
            modes = connector;
            break;
        }
    }
    // With no match the result is just this one size, so the current size is always listed.
    if (!modes.contains(current))
        modes.prepend(current);
    return modes;
}

QList<QSize> EnumDisplayModes()
{
    return EnumDisplayModes(QStringLiteral("/sys/class/drm"));
}

} // namespace zel
