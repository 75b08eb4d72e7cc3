/*
 * Tests ProfileFile, an INI reader and writer whose files are compared in AnsiCodec bytes. Reads
 * match section and key without regard to case and fall back to the given default. Writes change
 * the loaded lines in place, add missing keys to their section and missing sections at the end,
 * and save() replaces the whole file, making any missing folders and logging the path and a reason
 * when it cannot. existed() tells whether the file was there when the object was built.
 */
#include "core/ProfileFile.h"
#include "platform/AnsiCodec.h"

#include "support/QtPrinters.h"
#include "support/RecordingLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zel;

namespace {

// Each call writes settings.ini in the folder, replacing what an earlier call put there.
QString writeFile(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

// Expected file bytes go through the same codec, so the comparisons hold for non-ASCII sections
// and values.
QByteArray ansi(const QString &text)
{
    return AnsiCodec::fromUnicode(text);
}

} // namespace

TEST(ProfileFile, FreshFileIsLaidOutAsTheProfileFunctionsWriteIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.ini"));
    ProfileFile ini(path);
    // The file is only made by save(); the object starts empty.
    EXPECT_FALSE(ini.existed());
    ini.writeString(QStringLiteral("客户端"), QStringLiteral("默认账号"), QStringLiteral("张三"));
    ini.writeInteger(QStringLiteral("客户端"), QStringLiteral("分辨率"), 8);
    ini.writeBool(QStringLiteral("客户端"), QStringLiteral("窗口化"), true);
    ini.writeString(QStringLiteral("Config"), QStringLiteral("FullScreen"), QStringLiteral("NO"));
    ini.writeBool(QStringLiteral("客户端"), QStringLiteral("垂直同步"), false);
    ASSERT_TRUE(ini.save());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A new file gets CR LF endings, sections in the order first written and booleans as 1 and 0.
    // A key written after another section still lands in its own section, which is why the last
    // boolean follows the third key and not Config.
    EXPECT_EQ(file.readAll(),
              ansi(QStringLiteral("[客户端]\r\n默认账号=张三\r\n分辨率=8\r\n窗口化=1\r\n垂直同步=0\r\n"
                                  "[Config]\r\nFullScreen=NO\r\n")));
    const ProfileFile back(path);
    EXPECT_TRUE(back.existed());
    EXPECT_EQ(back.readString(QStringLiteral("客户端"), QStringLiteral("默认账号")), QStringLiteral("张三"));
}

TEST(ProfileFile, ReadsOddlyWrittenFiles)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, ansi(QStringLiteral("orphan=before any section\n"
                                                            "  [ Config ]  \n"
                                                            "  fullscreen   =   yes  \n"
                                                            "; a comment=with equals\n"
                                                            "Quoted=\"  spaced  \"\n"
                                                            "Single='x'\n"
                                                            "Half=\"open\n"
                                                            "novalue\n"
                                                            "FullScreen=second\n"
                                                            "[客户端]\r\n"
                                                            "分辨率=12abc\r\n"
                                                            "Hex=$1F\r\n"
                                                            "CHex=0x10\r\n"
                                                            "Neg= -5 \r\n"
                                                            "Huge=99999999999\r\n"
                                                            "Empty=\r\n"
                                                            "Flag=2\r\n"
                                                            "Off=0\r\n"
                                                            "Word=abc")));
    // Spaces around section names, keys and values are trimmed. A value wrapped in matching double
    // or single quotes loses them and keeps its inner spaces, while an unmatched quote stays.
    const ProfileFile ini(path);
    const QString config = QStringLiteral("CONFIG");
    const QString client = QStringLiteral("客户端");
    EXPECT_EQ(ini.readString(config, QStringLiteral("FullScreen")), QStringLiteral("yes"));
    EXPECT_EQ(ini.readString(config, QStringLiteral("Quoted")), QStringLiteral("  spaced  "));
    // The key Single is written with a capital and found in lower case.
    EXPECT_EQ(ini.readString(config, QStringLiteral("single")), QStringLiteral("x"));
    EXPECT_EQ(ini.readString(config, QStringLiteral("Half")), QStringLiteral("\"open"));
    // A line without "=", a line before any section and a ";" comment line define no key.
    EXPECT_EQ(ini.readString(config, QStringLiteral("novalue"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    EXPECT_EQ(ini.readString(config, QStringLiteral("orphan"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    EXPECT_EQ(ini.readString(config, QStringLiteral("; a comment"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    EXPECT_EQ(ini.readString(QStringLiteral("Missing"), QStringLiteral("x"), QStringLiteral("d")),
              QStringLiteral("d"));

    const struct {
        const char *key;
        int value;
    } integers[] = {{"分辨率", 7}, {"Hex", 31}, {"CHex", 16}, {"Neg", -5},  {"Huge", 7},
                    {"Empty", 7},  {"Word", 7}, {"Flag", 2},  {"Absent", 7}};
    for (const auto &c : integers)
        EXPECT_EQ(ini.readInteger(client, QString::fromUtf8(c.key), 7), c.value) << c.key;
    // readBool reads any non-zero number as true and 0 as false; a value that is not a number, or
    // no value, gives the default.
    EXPECT_TRUE(ini.readBool(client, QStringLiteral("Flag"), false));
    EXPECT_FALSE(ini.readBool(client, QStringLiteral("Off"), true));
    EXPECT_TRUE(ini.readBool(client, QStringLiteral("Word"), true));
    EXPECT_FALSE(ini.readBool(client, QStringLiteral("Absent"), false));
}

TEST(ProfileFile, WritesChangeOnlyWhatTheyMust)
{
    QTemporaryDir dir;
    const QByteArray original = ansi(QStringLiteral("; launcher settings\n"
                                                    "[Config]\n"
                                                    "FullScreen = NO\n"
                                                    "\n"
                                                    "[客户端]\n"
                                                    "默认账号=old ; kept as text\n"
                                                    "分辨率=8\n"
                                                    "\n"
                                                    "[Other]\n"
                                                    "x=1"));
    const QString path = writeFile(dir, original);
    ProfileFile ini(path);
    // Section and key match in any case; the line is rewritten in the file's own spelling.
    ini.writeString(QStringLiteral("config"), QStringLiteral("fullscreen"), QStringLiteral("YES"));
    ini.writeString(QStringLiteral("Config"), QStringLiteral("Added"), QStringLiteral("a"));
    ini.writeString(QStringLiteral("客户端"), QStringLiteral("默认账号"), QStringLiteral("新账号"));
    ini.writeString(QStringLiteral("Fresh"), QStringLiteral("k"), QStringLiteral("v"));
    ASSERT_TRUE(ini.save());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Only the changed lines are rewritten, as key=value with no spaces; the "; kept as text" part
    // was part of the old value and goes with it. Untouched lines keep their LF endings and the
    // comment. New lines get CR LF: Added goes after Config's last key and before the blank line,
    // and the last line, which had no newline, gets CR LF before the new section is appended.
    EXPECT_EQ(file.readAll(), ansi(QStringLiteral("; launcher settings\n"
                                                  "[Config]\n"
                                                  "FullScreen=YES\n"
                                                  "Added=a\r\n"
                                                  "\n"
                                                  "[客户端]\n"
                                                  "默认账号=新账号\n"
                                                  "分辨率=8\n"
                                                  "\n"
                                                  "[Other]\n"
                                                  "x=1\r\n"
                                                  "[Fresh]\r\n"
                                                  "k=v\r\n")));
}

TEST(ProfileFile, SaveMakesItsFolderAndReplacesWhole)
{
    QTemporaryDir dir;
    // Captures the log lines written while the test runs.
    RecordingLog log;
    // The game's ini folder does not exist until something writes there.
    const QString fresh = dir.filePath(QStringLiteral("game/ZelQarix/ini/launcher.ini"));
    ProfileFile made(fresh);
    made.writeString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    ASSERT_TRUE(made.save());
    EXPECT_EQ(ProfileFile(fresh).readString(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("c"));
    // A successful save, including making the folders, logs nothing.
    EXPECT_TRUE(log.take().isEmpty());

    const QString path = writeFile(dir, "[a]\r\nb=old\r\n");
    ProfileFile ini(path);
    ini.writeString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("new"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(ProfileFile(path).readString(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("new"));
    // Only settings.ini is left in the folder, so replacing the file leaves no other file beside
    // it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("settings.ini")});

    // A folder that cannot be made (a file stands in its place): the save fails and says where
    // and why.
    const QString blocked = dir.filePath(QStringLiteral("settings.ini/inner/x.ini"));
    ProfileFile nowhere(blocked);
    nowhere.writeString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    EXPECT_FALSE(nowhere.save());
    const QStringList lines = log.take();
    // One log line naming the path, followed by more than ten characters of reason.
    ASSERT_EQ(lines.size(), 1) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[0].contains(blocked)) << lines[0].toStdString();
    EXPECT_GT(lines[0].size(), blocked.size() + 10)
        << "a reason follows the path: " << lines[0].toStdString();
    // The failed save leaves the earlier file as it was.
    EXPECT_EQ(ProfileFile(path).readString(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("new"));
}
