/*
 * Checks the small shell helpers one at a time. These are version comparison, finding a dotted
 * quad inside host text, recognising a game client folder and listing its files by pattern, and
 * reading and writing registry values. The registry store is moved into a temporary folder through
 * XDG_CONFIG_HOME, and a RecordingLog captures its log lines.
 */
#include "shell/Helpers.h"
#include "core/Log.h"
#include "platform/HostName.h"

#include "support/QtPrinters.h"
#include "support/RecordingLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zel;

TEST(Helpers, CompareVersion)
{
    const struct {
        const char *a;
        const char *b;
        int result;
    } cases[] = {
        {"1.0", "1.0.0.1", -2},
        {"1.2.10", "1.2.9", 1},
        {"1.2.9", "1.2.10", -1},
        {"2.0.0", "2.0.0", 0},
        {"1.x", "1.0", -1},
        {"1.x", "1.y", 0},
        {"", "", 0},
        {"10", "9", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CompareVersion(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.result)
            << c.a << " vs " << c.b;
}

TEST(Helpers, IsIPv4AddressFindsADottedQuadAnywhere)
{
    const struct {
        const char *text;
        bool result;
    } cases[] = {
        {"192.168.1.10", true},
        {"s1-10.0.0.7.example", true},
        {"255.255.255.255", true},
        {"host.example", false},
        {"1.2.3", false},
        {"", false},
        {"256.1.1.1", true} /* "56.1.1.1" inside */,
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsIPv4Address(QString::fromLatin1(c.text)), c.result) << c.text;
}

TEST(Helpers, GameClientDirAndFileLists)
{
    QTemporaryDir dir;
    // The helpers take folder paths that end with a slash and append names to them.
    const QString root = dir.path() + u'/';
    EXPECT_FALSE(IsGameClientDir(root));
    QDir().mkpath(dir.filePath(QStringLiteral("ZelQarix/ui")));
    // The ui folder alone does not make a client folder; the library file written next does.
    EXPECT_FALSE(IsGameClientDir(root));
    QFile(dir.filePath(QStringLiteral("ZelQarix/libcrypto-1_1.dll"))).open(QIODevice::WriteOnly);
    EXPECT_TRUE(IsGameClientDir(root));

    for (const char *name : {"b.pak", "A.PAK", "c.txt"})
        QFile(dir.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    QDir().mkpath(dir.filePath(QStringLiteral("d.pak")));
    // The stale entry shows that ListFiles replaces the list's contents instead of appending to
    // them.
    QStringList list{QStringLiteral("stale")};
    ListFiles(list, root + QStringLiteral("*.pak"));
    // Matching ignores case (A.PAK), skips the folder named d.pak and leaves out c.txt, and each
    // entry is a full path.
    EXPECT_EQ(list,
              QStringList({dir.filePath(QStringLiteral("A.PAK")), dir.filePath(QStringLiteral("b.pak"))}));
    // A folder that does not exist gives an empty list, not an error.
    ListFiles(list, root + QStringLiteral("missing\\*.pak"));
    EXPECT_TRUE(list.isEmpty());
}

TEST(Helpers, RegistryValuesWithTheirLogLines)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    RecordingLog log;

    const QString key = QStringLiteral("\\SOFTWARE\\QarixClient");
    QString value = QStringLiteral("untouched");
    // A failed read still clears the output argument.
    EXPECT_FALSE(ReadRegValue(1, key, QStringLiteral("ExePath"), value)) << "no such value yet";
    EXPECT_EQ(value, QString());
    // The write log line shows the text stored with its spaces; the read below returns it without
    // the surrounding spaces.
    EXPECT_TRUE(WriteRegValue(1, key, QStringLiteral("ExePath"), QStringLiteral("  /games/zel/  ")));
    QString path;
    EXPECT_TRUE(ReadRegValue(1, key, QStringLiteral("ExePath"), path));
    EXPECT_EQ(path, QStringLiteral("/games/zel/"));
    EXPECT_TRUE(WriteRegValue(2, key, QStringLiteral("Count"), QStringLiteral("12")));
    QString count;
    // Value names match whatever their case: "count" finds "Count".
    EXPECT_TRUE(ReadRegValue(2, key, QStringLiteral("count"), count));
    EXPECT_EQ(count, QStringLiteral("12"));
    // Another program may have left text where a number belongs.
    EXPECT_TRUE(WriteRegValue(1, key, QStringLiteral("Count"), QStringLiteral("12abc")));
    count = QStringLiteral("7");
    // Read as type 2, stored text that is not a number fails and leaves the argument as it was,
    // unlike a missing value, which clears it.
    EXPECT_FALSE(ReadRegValue(2, key, QStringLiteral("Count"), count));
    EXPECT_EQ(count, QStringLiteral("7"));
    QString missing = QStringLiteral("7");
    EXPECT_FALSE(ReadRegValue(2, key, QStringLiteral("Other"), missing));
    EXPECT_EQ(missing, QString());

    // A store that cannot be opened leaves the value as it was.
    QTemporaryDir blocked;
    // A plain file where the store's folder belongs keeps the store from opening, yet the read
    // still returns true.
    QFile notAFolder(blocked.filePath(QStringLiteral("ZelLogin")));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    qputenv("XDG_CONFIG_HOME", blocked.path().toUtf8());
    QString kept = QStringLiteral("kept");
    EXPECT_TRUE(ReadRegValue(1, key, QStringLiteral("ExePath"), kept));
    EXPECT_EQ(kept, QStringLiteral("kept"));
    // Recording stops here, so only the lines from the calls above are checked.
    log.detach();
    qunsetenv("XDG_CONFIG_HOME");

    const QStringList lines = log.lines();
    // The three lines are the type 1 calls in order. A read logs the value it found in
    // parentheses, empty when there was none, and the write logs the text with its spaces.
    EXPECT_EQ(lines.value(0), QStringLiteral("读取注册表路径 \\SOFTWARE\\QarixClient ExePath ()"));
    EXPECT_EQ(lines.value(1),
              QStringLiteral("写入注册表路径 \\SOFTWARE\\QarixClient ExePath (  /games/zel/  )"));
    EXPECT_EQ(lines.value(2), QStringLiteral("读取注册表路径 \\SOFTWARE\\QarixClient ExePath (/games/zel/)"));
}
