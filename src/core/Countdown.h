#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace zel {

// A countdown of whole seconds, such as the wait before another SMS code may be asked for.
// Once a period (a second) it reads its clock and reports the whole seconds left, or, once the
// end is reached, that it is over, and then stops. The clock counts milliseconds in 64 bits, so
// a machine that has been running for weeks counts down like any other.
class Countdown : public QObject {
    Q_OBJECT
public:
    // Milliseconds since any fixed point; never goes back.
    using Clock = std::function<qint64()>;
    static Clock steadyClock();

    explicit Countdown(Clock clock = steadyClock(),
                       std::chrono::milliseconds period = std::chrono::seconds(1), QObject *parent = nullptr);

    // Counts down from seconds; a countdown under way starts again from there.
    void start(int seconds);
    // Ends the countdown without reporting its end.
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    std::chrono::milliseconds period() const { return m_timer.intervalAsDuration(); }

    // What each period does: reads the clock and reports. Does nothing once stopped or over.
    void tick();

Q_SIGNALS:
    // The whole seconds left, rounded down (0 in the last second).
    void secondsLeft(int seconds);
    // The end was reached; reported once per start.
    void finished();

private:
    Clock m_clock;
    QTimer m_timer;
    qint64 m_deadline = 0;
};

} // namespace zel
