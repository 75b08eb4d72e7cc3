#pragma once

// Runs the event loop until the condition holds or the time is up.

#include <QEventLoop>
#include <QTimer>

#include <functional>

inline void waitUntil(const std::function<bool()> &done, int ms = 5000)
{
    if (done())
        return;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
