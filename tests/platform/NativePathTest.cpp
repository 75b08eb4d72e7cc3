/*
 * Checks that ToNativePath turns backslashes into '/' and merges repeated separators, except a
 * leading pair, which stays for share paths.
 */
#include "platform/NativePath.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(NativePath, TurnsWindowsTextIntoThisPlatformsPath)
{
    const struct {
        const char *windows;
        const char *native;
    } cases[] = {
        {"ZelQarix\\GameClient.exe", "ZelQarix/GameClient.exe"},
        {"/home/p/game\\\\ZelQarix\\ini\\launcher.ini", "/home/p/game/ZelQarix/ini/launcher.ini"},
        {"/home/p/game/", "/home/p/game/"},
        {"a\\/b", "a/b"},
        {"\\\\server\\share\\game\\\\ZelQarix", "//server/share/game/ZelQarix"},
        {"//server/share//game", "//server/share/game"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zel::ToNativePath(QString::fromUtf8(c.windows)), QString::fromUtf8(c.native)) << c.windows;
}
