// gtest entry for tests that need Qt's event loop (network, timers).
#include "platform/Process.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    int result = 0;
    {
        QCoreApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    // Under Wine a test program that has started Linux programs (the publisher) now and then
    // never finishes its orderly exit once every test has passed; it ends as the launcher does.
    return zel::FinishProcess(result);
}
