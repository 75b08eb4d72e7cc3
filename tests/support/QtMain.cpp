// gtest entry for tests that need Qt's event loop (network, timers).
#include <QCoreApplication>

#include <gtest/gtest.h>

#ifdef Q_OS_WIN
#include <windows.h>

#include <cstdio>
#endif

int main(int argc, char **argv)
{
    int result = 0;
    {
        QCoreApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
#ifdef Q_OS_WIN
    // Under Wine, a program that has started Linux programs (the publisher) now and then never
    // finishes ExitProcess: every test has passed, and the process waits in its own exit until
    // ctest's time-out. Its work is done and its output flushed, so it ends without the orderly
    // exit.
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), UINT(result));
#endif
    return result;
}
