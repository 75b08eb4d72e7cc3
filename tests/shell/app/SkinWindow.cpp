// zel-skin-window DATAFILE DESKTOP.png SHOWN.png: on the display the platform gives, saves the
// whole screen before and after showing the main window with the data file's skin over its
// splash window, and prints where the main window lies in device pixels ("x y width height").
// The grabs go through the same display connection as the window's drawing, so the second one
// sees what the window drew.
#include "core/Globals.h"
#include "shell/DataFile.h"
#include "shell/app/MainWindow.h"
#include "shell/app/SplashWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <cstdio>

using namespace zel;

namespace {

bool grabScreen(const char *path)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen && screen->grabWindow(0).save(QString::fromLocal8Bit(path), "PNG");
}

bool exposed(const QWidget &widget)
{
    return widget.windowHandle() && widget.windowHandle()->isExposed();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: zel-skin-window DATAFILE DESKTOP.png SHOWN.png\n");
        return 2;
    }
    QApplication application(argc, argv);
    if (!grabScreen(argv[2])) {
        std::fprintf(stderr, "zel-skin-window: cannot grab the screen\n");
        return 1;
    }
    Globals globals;
    TSplashForm_Login_ZelK9 splash(QStringLiteral("skin"));
    auto *form = new TMainForm(globals, nullptr, &splash, &splash);
    DataFile dataFile(QString::fromLocal8Bit(argv[1]));
    form->LoadFromSkinData(dataFile);
    splash.show();
    const QDeadlineTimer deadline(20000);
    while (!(exposed(*form) && exposed(splash)) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!exposed(*form) || !exposed(splash)) {
        std::fprintf(stderr, "zel-skin-window: the windows were never exposed\n");
        return 1;
    }
    // Paint whatever the exposure asked for before the screen is read back.
    form->repaint();
    splash.repaint();
    QCoreApplication::processEvents();
    if (!grabScreen(argv[3])) {
        std::fprintf(stderr, "zel-skin-window: cannot grab the screen\n");
        return 1;
    }
    const QRect native(form->geometry().topLeft() * form->devicePixelRatio(),
                       form->geometry().size() * form->devicePixelRatio());
    std::printf("%d %d %d %d\n", native.x(), native.y(), native.width(), native.height());
    return 0;
}
