#include "core/ui/ProgressBinder.h"

#include "support/WaitUntil.h"

#include <QProgressBar>
#include <QThread>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace zel;

namespace {

// The shape of a long task's progress report.
class Task : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void progress(qint64 position, qint64 total);
    void other(qint64 position, qint64 total);
};

struct Shown {
    int minimum, maximum, value;
    QString text;
    bool operator==(const Shown &) const = default;
};

Shown shown(const QProgressBar &bar)
{
    return {bar.minimum(), bar.maximum(), bar.value(), bar.text()};
}

void PrintTo(const Shown &s, std::ostream *os)
{
    *os << s.minimum << ".." << s.maximum << " at " << s.value << " \"" << s.text.toStdString() << '"';
}

} // namespace

TEST(ProgressBinder, ShowsThousandthsOnEveryBar)
{
    constexpr qint64 GiB = qint64(1) << 30;
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    // The percentage a bar prints is the one of the counts themselves: 1 of 3 is 33%, 2 of 3 66%.
    const struct {
        const char *what;
        qint64 position, total;
        Shown expected;
    } cases[] = {
        {"nothing yet", 0, 100, {0, 1000, 0, QStringLiteral("0%")}},
        {"a half", 50, 100, {0, 1000, 500, QStringLiteral("50%")}},
        {"a third, rounded down", 1, 3, {0, 1000, 333, QStringLiteral("33%")}},
        {"two thirds, rounded down", 2, 3, {0, 1000, 666, QStringLiteral("66%")}},
        {"all", 300'123, 300'123, {0, 1000, 1000, QStringLiteral("100%")}},
        {"a file past 2 GiB", 3 * GiB, 5 * GiB, {0, 1000, 600, QStringLiteral("60%")}},
        {"past 4 GiB, where an int wraps to a small count",
         4 * GiB + 10,
         8 * GiB,
         {0, 1000, 500, QStringLiteral("50%")}},
        {"a total whose thousandfold overflows",
         qint64(1e18),
         qint64(4e18),
         {0, 1000, 250, QStringLiteral("25%")}},
        {"the largest count", most, most, {0, 1000, 1000, QStringLiteral("100%")}},
        {"more than the total", 120, 100, {0, 1000, 1000, QStringLiteral("100%")}},
        {"less than nothing", -5, 100, {0, 1000, 0, QStringLiteral("0%")}},
        {"an unknown total keeps the bar busy", 40, 0, {0, 0, 0, QString()}},
        {"a negative total is unknown too", 40, -1, {0, 0, 0, QString()}},
    };
    QProgressBar first, second;
    ProgressBinder binder;
    binder.addBar(&first);
    binder.addBar(&second);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        binder.show(c.position, c.total);
        EXPECT_EQ(shown(first), c.expected);
        EXPECT_EQ(shown(second), c.expected);
    }
    binder.show(40, 0);
    binder.fill();
    EXPECT_EQ(shown(first), (Shown{0, 1000, 1000, QStringLiteral("100%")})) << "a busy bar filled";
}

TEST(ProgressBinder, FollowsTheWatchedTaskFromItsThreadAndLetsGo)
{
    auto bar = std::make_unique<QProgressBar>();
    QProgressBar kept;
    ProgressBinder binder;
    binder.addBar(bar.get());
    binder.addBar(&kept);

    // A worker thread reports; the bars change in the window's thread, once its loop runs.
    Task task;
    binder.watch(&task);
    std::unique_ptr<QThread> worker(
        QThread::create([&] { Q_EMIT task.progress(6 * (qint64(1) << 30), 8 * (qint64(1) << 30)); }));
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    // A fresh bar reports one below its minimum.
    EXPECT_EQ(kept.value(), -1) << "a bar was touched from the worker's thread";
    waitUntil([&] { return kept.value() == 750; });
    EXPECT_EQ(kept.value(), 750);
    EXPECT_EQ(bar->value(), 750);

    // Another signal of the same shape, and then another task, replace the first one.
    Q_EMIT task.other(1, 4);
    EXPECT_EQ(kept.value(), 750) << "a signal not watched reached the bars";
    binder.watch(&task, &Task::other);
    Q_EMIT task.other(1, 4);
    EXPECT_EQ(kept.value(), 250);
    Q_EMIT task.progress(1, 2);
    EXPECT_EQ(kept.value(), 250) << "the first signal is still followed";
    auto next = std::make_unique<Task>();
    binder.watch(next.get());
    Q_EMIT task.other(1, 1);
    EXPECT_EQ(kept.value(), 250) << "the first task is still followed";
    Q_EMIT next->progress(1, 10);
    EXPECT_EQ(kept.value(), 100);

    // A bar that went away is left alone; the others go on.
    bar.reset();
    Q_EMIT next->progress(2, 10);
    EXPECT_EQ(kept.value(), 200);
    binder.fill();
    EXPECT_EQ(kept.value(), 1000);

    // A task that went away reports nothing more, and watching another still works.
    next.reset();
    binder.watch(&task);
    Q_EMIT task.progress(3, 10);
    EXPECT_EQ(kept.value(), 300);
}

#include "ProgressBinderTest.moc"
