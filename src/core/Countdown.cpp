/*
 * Turns a millisecond deadline into one report per period: start fixes the deadline from the clock
 * and runs the timer, whose timeouts call tick until the deadline passes.
 */
#include "core/Countdown.h"

namespace zel {

Countdown::Clock Countdown::steadyClock()
{
    return [] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    };
}

Countdown::Countdown(Clock clock, std::chrono::milliseconds period, QObject *parent)
    : QObject(parent), m_clock(std::move(clock))
{
    m_timer.setInterval(period);
    connect(&m_timer, &QTimer::timeout, this, &Countdown::tick);
}

void Countdown::start(int seconds)
{
    m_deadline = m_clock() + qint64(seconds) * 1000;
    m_timer.start();
}

void Countdown::stop()
{
    m_timer.stop();
}

void Countdown::tick()
{
    if (!m_timer.isActive())
        return;
    const qint64 left = m_deadline - m_clock();
    if (left > 0) {
        // Example: after start(60), 59.5 s later 500 ms are left, which is reported as 0.
        Q_EMIT secondsLeft(int(left / 1000));
        return;
    }
    m_timer.stop();
    Q_EMIT finished();
}

} // namespace zel
