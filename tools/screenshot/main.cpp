// zel-screenshot: saves what the X display shows (the whole screen) as an image, so the demo can
// show what a player saw when it runs on a virtual display. Each file's suffix picks its format
// (.png, or .ppm for readers that want plain pixels); all files hold the same grab.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: zel-screenshot OUT.png|OUT.ppm [...]   (on the display named by DISPLAY)\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        std::fprintf(stderr, "zel-screenshot: no screen to grab\n");
        return 1;
    }
    const QPixmap grab = screen->grabWindow(0);
    for (int i = 1; i < argc; ++i) {
        if (!grab.save(QString::fromLocal8Bit(argv[i]))) {
            std::fprintf(stderr, "zel-screenshot: cannot save the screen into %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
