// zel-screenshot: saves what the X display shows (the whole screen) as an image, so the demo can
// show what a player saw when it runs on a virtual display. The file's suffix picks the format
// (.png, or .ppm for readers that want plain pixels).
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zel-screenshot OUT.png|OUT.ppm   (on the display named by DISPLAY)\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "zel-screenshot: cannot grab the screen into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
