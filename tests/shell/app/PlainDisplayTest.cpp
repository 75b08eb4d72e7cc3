// The demo skin's main window on a plain X display (Xvfb without a compositing manager), where
// no window blends its alpha: the window keeps to its opaque card, so the desktop shows where
// the soft shadow would lie, and the card itself is drawn. Screenshots at display scales 1 and 2
// go into the build tree.

#include "support/VirtualDisplay.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PlainDisplay, TheWindowKeepsToItsCard)
{
    REQUIRE_PROGRAMS(QStringLiteral("Xvfb"));
    VirtualDisplay display(QStringLiteral("2200x1500x24"));
    ASSERT_FALSE(display.name.isEmpty()) << display.process.readAllStandardError().toStdString();

    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const QString out = QStringLiteral(SCREENSHOT_DIR "/plain-display-scale%1.png").arg(scale);
        QTemporaryDir temp;
        const QString desktopFile = temp.filePath(QStringLiteral("desktop.png"));
        QProcess window;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display.name);
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        // The X11 platform's desktop bus library leaves an allocation behind at exit; what the
        // program shows is what this test is about.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        window.setProcessEnvironment(env);
        window.start(QStringLiteral(SKIN_WINDOW_PATH), {QStringLiteral(DEMO_DATA_FILE), desktopFile, out});
        ASSERT_TRUE(window.waitForFinished(120000));
        ASSERT_EQ(window.exitCode(), 0) << window.readAllStandardError().toStdString();
        const QStringList at = QString::fromLatin1(window.readAllStandardOutput()).split(u' ');
        ASSERT_EQ(at.size(), 4);
        const QRect frame(at[0].toInt(), at[1].toInt(), at[2].toInt(), at[3].toInt());
        EXPECT_EQ(frame.size(), QSize(977, 656) * scale);

        const QImage desktop = QImage(desktopFile).convertToFormat(QImage::Format_RGB32);
        const QImage shown = QImage(out).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shown.isNull());
        ASSERT_EQ(shown.size(), desktop.size());
        ASSERT_TRUE(QRect(QPoint(0, 0), shown.size()).contains(frame));
        // A point of the window (in its own pixels): the desktop's colour there before the
        // window was shown, and the colour shown there, as "#rrggbb".
        const auto pixels = [&](const QPoint &point) {
            const QPoint p = frame.topLeft() + point * scale;
            return std::pair{desktop.pixelColor(p).name().toStdString(),
                             shown.pixelColor(p).name().toStdString()};
        };
        const int w = 977, h = 656;
        // The card lies 16 pixels inside the window with corners rounded by 14; the shadow
        // fills the ring around it and the corners outside the rounding.
        const QPoint shadow[] = {{2, 2},         {3, h / 2}, {w - 4, h / 2}, {w / 2, 3},   {w / 2, h - 4},
                                 {w - 3, h - 3}, {17, 17},   {w - 18, 17},   {12, h - 12}, {w - 12, h - 12}};
        for (const QPoint &p : shadow) {
            const auto [before, after] = pixels(p);
            EXPECT_EQ(after, before) << "shadow ring at " << p.x() << ',' << p.y();
        }
        const QPoint card[] = {{22, h / 2}, {w - 23, h / 2}, {w / 2, 22}, {w / 2, h - 23}, {w / 2, h / 2}};
        for (const QPoint &p : card) {
            const auto [before, after] = pixels(p);
            EXPECT_NE(after, before) << "card at " << p.x() << ',' << p.y() << " not drawn";
        }
    }
}

} // namespace
