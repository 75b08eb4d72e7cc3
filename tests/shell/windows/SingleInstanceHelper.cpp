// single_instance_helper NAME: a program guarded by SingleInstance under NAME. When another
// process holds the name it prints "refused" and exits with 3. Otherwise it shows a window,
// minimises it, prints "ready" once the window is minimised, and prints "raised" (followed by
// "foreground" when its window is the foreground window) when the window comes back.

#include "shell/SingleInstance.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <windows.h>

#include <cstdio>

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString name = app.arguments().value(1);
    zel::SingleInstance instance(name);
    if (!instance.acquire()) {
        say("refused");
        return 3;
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("helper ") + name);
    window.resize(240, 120);
    window.show();
    window.showMinimized();

    bool ready = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        const bool minimised = IsIconic(reinterpret_cast<HWND>(window.winId()));
        if (!ready && minimised) {
            ready = true;
            say("ready");
        } else if (ready && !minimised) {
            ready = false;
            say(GetForegroundWindow() == reinterpret_cast<HWND>(window.winId()) ? "raised foreground"
                                                                                : "raised");
        }
    });
    poll.start(20);
    return app.exec();
}
