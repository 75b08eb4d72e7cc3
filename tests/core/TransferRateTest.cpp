#include "core/TransferRate.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace zel;

// The figures of a steady transfer, worked out by hand: 100 KiB every 100 ms is 1000 KiB/s.
TEST(TransferRate, ASteadyTransferGivesItsSpeedAndTimeLeft)
{
    TransferRate rate;
    rate.add(0, 10'000);
    EXPECT_EQ(rate.text(10 << 20), QString()) << "no figure from a single sample";
    for (int i = 1; i <= 9; ++i)
        rate.add(i * 102'400, 10'000 + i * 100);
    EXPECT_EQ(rate.bytesPerSecond(), -1) << "under a second of history says nothing yet";
    for (int i = 10; i <= 100; ++i)
        rate.add(i * 102'400, 10'000 + i * 100);
    EXPECT_DOUBLE_EQ(rate.bytesPerSecond(), 1'024'000.0);
    // 100 MiB total, 10,240,000 bytes done: 94,617,600 left at 1,024,000 per second is 92.4 s.
    EXPECT_EQ(rate.secondsLeft(100 << 20), 93);
    EXPECT_EQ(rate.text(100 << 20), QStringLiteral("1000.0 KB/s，剩余 01:33"));
    EXPECT_EQ(rate.text(0), QStringLiteral("1000.0 KB/s")) << "no time left without a total";
}

// Only the last five seconds count: a burst long gone does not lift the figure, and one stalled
// block lowers it only by its share of the window.
TEST(TransferRate, TheWindowSmoothsAndForgets)
{
    TransferRate rate;
    qint64 position = 0;
    qint64 at = 0;
    const auto run = [&](qint64 bytesPerTenth, int tenths) {
        for (int i = 0; i < tenths; ++i) {
            at += 100;
            position += bytesPerTenth;
            rate.add(position, at);
        }
    };
    rate.add(0, 0);
    run(1'000'000, 20); // 10 MB/s for two seconds
    run(10'000, 60);    // then 100 KB/s for six
    EXPECT_DOUBLE_EQ(rate.bytesPerSecond(), 100'000.0);
    run(0, 5); // half a second without a byte
    EXPECT_DOUBLE_EQ(rate.bytesPerSecond(), 90'000.0);
    EXPECT_EQ(rate.secondsLeft(position), 0);

    // A smaller position is another file: its history starts afresh.
    rate.add(0, at + 100);
    EXPECT_EQ(rate.bytesPerSecond(), -1);
    rate.reset();
    EXPECT_EQ(rate.text(100), QString());
}

TEST(TransferRate, Texts)
{
    const struct {
        double speed;
        const char *text;
    } speeds[] = {{0, "0 B/s"}, {1023.9, "1023 B/s"}, {1024, "1.0 KB/s"}, {1536 * 1024, "1.5 MB/s"}};
    for (const auto &s : speeds)
        EXPECT_EQ(TransferRate::speedText(s.speed), QString::fromUtf8(s.text)) << s.speed;
    const struct {
        qint64 seconds;
        const char *text;
    } times[] = {{0, "00:00"}, {65, "01:05"}, {3599, "59:59"}, {3600, "1:00:00"}, {90061, "25:01:01"}};
    for (const auto &t : times)
        EXPECT_EQ(TransferRate::durationText(t.seconds), QString::fromUtf8(t.text)) << t.seconds;
}
