/*
 * Drives a Countdown through a fake millisecond clock and checks what it reports through its
 * secondsLeft and finished signals. Reports turns each signal into a string. Each step of the
 * table test moves the clock and then ticks, restarts or stops the countdown, and compares only
 * what was reported since the previous step. The second test lets the countdown's own timer tick
 * at a 5 ms period instead of calling tick() directly.
 */
#include "core/Countdown.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

using namespace zel;
using namespace std::chrono_literals;

namespace {

// What a countdown reported, one entry per signal: the seconds left, or "done".
struct Reports {
    explicit Reports(Countdown &countdown)
    {
        // Both lambdas capture this, so a Reports must not outlive the countdown it listens to.
        QObject::connect(&countdown, &Countdown::secondsLeft,
                         [this](int s) { seen.push_back(std::to_string(s)); });
        QObject::connect(&countdown, &Countdown::finished, [this] { seen.push_back("done"); });
    }
    // Hands back what was reported so far and leaves the list empty, so each step is checked only
    // against its own signals.
    std::vector<std::string> take() { return std::exchange(seen, {}); }
    std::vector<std::string> seen;
};

} // namespace

// A fake clock moves between the steps and each step does what the timer, or the owner, does.
TEST(Countdown, ReportsTheSecondsLeftAndItsEndOnce)
{
    enum Action { Tick, Restart, Stop };
    struct Step {
        qint64 advanceMs;
        Action action;
        std::vector<std::string> reported;
        bool active;
    };
    const struct {
        const char *what;
        qint64 startMs;
        int seconds;
        std::vector<Step> steps;
    } cases[] = {
        {"a minute, second by second to its end",
         10'000,
         60,
         {{1000, Tick, {"59"}, true},
          {1000, Tick, {"58"}, true},
          {57'000, Tick, {"1"}, true},
          {999, Tick, {"0"}, true},
          {1, Tick, {"done"}, false},
          {1000, Tick, {}, false}}},
        {"a late tick passes a second over, an early one rounds down",
         0,
         60,
         {{1500, Tick, {"58"}, true}, {400, Tick, {"58"}, true}, {58'200, Tick, {"done"}, false}}},
        {"a tick well after the end reports the end, not a count",
         0,
         60,
         {{1000, Tick, {"59"}, true}, {3'600'000, Tick, {"done"}, false}}},
        {"started again while running, it counts from the new start and ends once",
         0,
         60,
         {{10'000, Tick, {"50"}, true},
          {0, Restart, {}, true},
          {1000, Tick, {"59"}, true},
          {49'000, Tick, {"10"}, true},
          {10'000, Tick, {"done"}, false},
          {1000, Tick, {}, false}}},
        {"started again after its end, it counts down anew",
         0,
         2,
         {{2000, Tick, {"done"}, false}, {0, Restart, {}, true}, {1000, Tick, {"59"}, true}}},
        {"stopped, it reports nothing more",
         0,
         60,
         {{1000, Tick, {"59"}, true}, {0, Stop, {}, false}, {60'000, Tick, {}, false}}},
        {"from zero seconds, the first tick ends it", 0, 0, {{1000, Tick, {"done"}, false}}},
        // 2^32 ms is about 49.7 days of uptime: a 32-bit tick count wraps to 0 in mid-count.
        {"across the point where a 32-bit tick count wraps",
         0xFFFF'FFFFLL - 20'000,
         60,
         {{1000, Tick, {"59"}, true},
          {20'000, Tick, {"39"}, true},
          {1, Tick, {"38"}, true},
          {38'998, Tick, {"0"}, true},
          {1, Tick, {"done"}, false}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        qint64 now = c.startMs;
        // The clock reads the captured now, which each step advances before it acts. now is
        // declared before the countdown so that it outlives it.
        Countdown countdown([&now] { return now; });
        Reports reports(countdown);
        EXPECT_FALSE(countdown.isActive());
        countdown.start(c.seconds);
        EXPECT_TRUE(countdown.isActive());
        EXPECT_EQ(reports.take(), std::vector<std::string>{}) << "a start reports nothing";
        int n = 0;
        for (const Step &step : c.steps) {
            SCOPED_TRACE(n++);
            now += step.advanceMs;
            switch (step.action) {
            case Tick:
                countdown.tick();
                break;
            case Restart:
                // A restart always asks for 60 seconds, whatever the case's own length. That is
                // why the after-end case starts at 2 seconds but reports 59 once it has been
                // started again.
                countdown.start(60);
                break;
            case Stop:
                countdown.stop();
                break;
            }
            // The report is the whole seconds still left, rounded down. In the late-tick case,
            // 1500 ms into 60 s leaves 58500 ms, so it reports 58. After 400 ms more, 58100 ms is
            // left, still 58. Once nothing is left, it reports done and not a count.
            EXPECT_EQ(reports.take(), step.reported);
            EXPECT_EQ(countdown.isActive(), step.active);
        }
    }
}

TEST(Countdown, ItsTimerTicksOncePerPeriod)
{
    EXPECT_EQ(Countdown().period(), 1s);

    qint64 now = 0;
    // With a 5 ms period the test runs fast. The clock is still the fake one, so only now decides
    // what a tick reports.
    Countdown countdown([&now] { return now; }, 5ms);
    QSignalSpy left(&countdown, &Countdown::secondsLeft);
    QSignalSpy done(&countdown, &Countdown::finished);
    countdown.start(60);
    // The spy's wait runs the event loop in which the countdown's timer fires.
    ASSERT_TRUE(left.wait(2000));
    // The clock has not moved, so the first tick sees the full 60000 ms and reports 60.
    EXPECT_EQ(left.takeFirst().at(0).toInt(), 60);
    now += 60'000;
    ASSERT_TRUE(done.wait(2000));
    EXPECT_FALSE(countdown.isActive());
    left.clear();
    // 50 ms spans about ten periods, which is enough for a timer still running to have ticked
    // again.
    EXPECT_FALSE(left.wait(50)) << "the timer went on after the end";
    EXPECT_EQ(done.count(), 1);
}
