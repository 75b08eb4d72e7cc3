#include "update/TransferBudget.h"

#include <gtest/gtest.h>

using namespace zel;

TEST(TransferBudget, WithoutALimitEverythingPasses)
{
    TransferBudget budget([] { return qint64(0); });
    EXPECT_EQ(budget.Take(5'000'000), 5'000'000);
    EXPECT_EQ(budget.ReadAhead(), 0) << "the network layer reads ahead as much as it likes";
}

// 8000 bytes a second: the bucket fills by 8 bytes a millisecond and holds at most 1024 (an
// eighth of a second's worth, but at least 1 KiB), so a transfer that waited gets no burst.
TEST(TransferBudget, TheBucketFillsAtTheLimitAndHoldsLittle)
{
    qint64 now = 0;
    TransferBudget budget([&] { return now; });
    budget.SetLimit(8000);
    EXPECT_EQ(budget.Limit(), 8000);
    EXPECT_EQ(budget.Take(4096), 0) << "an empty bucket at first";
    now = 100;
    EXPECT_EQ(budget.Take(4096), 800);
    EXPECT_EQ(budget.Take(4096), 0);
    now = 110;
    EXPECT_EQ(budget.Take(50), 50);
    EXPECT_EQ(budget.Take(4096), 30);
    now = 60'000;
    EXPECT_EQ(budget.Take(1'000'000), 1024);
    EXPECT_EQ(budget.ReadAhead(), 16 << 10);

    // Greedy readers asking every 20 ms for twenty seconds get the limit, give or take the bucket.
    budget.SetLimit(200 * 1024);
    qint64 taken = 0;
    for (now = 60'000; now <= 80'000; now += 20)
        taken += budget.Take(1 << 20) + budget.Take(1 << 20);
    EXPECT_GE(taken, 20 * 200 * 1024 - 25 * 1024);
    EXPECT_LE(taken, 20 * 200 * 1024 + 25 * 1024);

    budget.SetLimit(0);
    EXPECT_EQ(budget.Take(1 << 20), 1 << 20);
}
