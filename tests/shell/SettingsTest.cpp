#include "shell/Settings.h"
#include "core/Log.h"
#include "core/ProfileFile.h"
#include "platform/AnsiCodec.h"

#include "support/QtPrinters.h"
#include "support/RecordingLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zel;

namespace {

// The launcher settings file lives in the temporary folder: give each test its own.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("TMPDIR", tmp.path().toUtf8());
        globals.g_sAppTitle = QStringLiteral("热血传奇");
    }
    void TearDown() override { qunsetenv("TMPDIR"); }

    QString settingsPath() const { return tmp.filePath(QStringLiteral("热血传奇.ini")); }
    void writeSettings(const QString &text)
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AnsiCodec::fromUnicode(text));
    }

    QTemporaryDir tmp;
    Globals globals;
    RecordingLog log;
};

class Accounts : public RememberedAccounts {
public:
    explicit Accounts(QString id) : id(std::move(id)) {}
    QString GetRememberedServerId() override { return id; }
    void LoadRememberedAccounts() override { ++loads; }
    QString id;
    int loads = 0;
};

} // namespace

TEST_F(SettingsTest, NoFileKeepsTheInitialValues)
{
    const QString path = SettingsFileName(globals.g_sAppTitle);
    EXPECT_EQ(path, tmp.path() + QStringLiteral("/\\热血传奇.ini"));
    ReadSettings(globals, nullptr);
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("读取配置文件失败 ") + path});
    const Globals initial;
    EXPECT_EQ(globals.g_nResolution, 8);
    EXPECT_FALSE(globals.g_bFullScreen);
    EXPECT_TRUE(globals.g_bVBlank);
    EXPECT_EQ(globals.g_sDefaultAccount, QString());
    EXPECT_EQ(globals.g_sFullScreen, QStringLiteral("YES"));
    EXPECT_FALSE(FullScreenSwitchInitialState(globals)); // off: full screen
    EXPECT_EQ(initial.g_nWindowWidth, 1024);
    EXPECT_EQ(initial.g_nWindowHeight, 768);
    EXPECT_TRUE(initial.g_bDo3D);
}

TEST_F(SettingsTest, ReadsTheKeysWithTheirDefaults)
{
    writeSettings(QStringLiteral("[客户端]\r\n默认账号=player1\r\n默认服务器=42\r\n分辨率=3\r\n"));
    ReadSettings(globals, nullptr);
    EXPECT_EQ(log.take(),
              QStringList{QStringLiteral("读取配置文件成功 ") + SettingsFileName(globals.g_sAppTitle)});
    EXPECT_EQ(globals.g_sDefaultAccount, QStringLiteral("player1"));
    EXPECT_EQ(globals.g_nServerId, 42);
    EXPECT_EQ(globals.g_nResolution, 3);
    EXPECT_TRUE(globals.g_bFullScreen) << "no 窗口化 key reads as full screen";
    EXPECT_EQ(globals.g_sFullScreen, QStringLiteral("NO"));
    EXPECT_TRUE(FullScreenSwitchInitialState(globals));

    writeSettings(QStringLiteral("[Config]\r\nFullScreen=yes\r\n[客户端]\r\n窗口化=0\r\n垂直同步=0\r\n"));
    ReadSettings(globals, nullptr);
    EXPECT_EQ(globals.g_sFullScreen, QStringLiteral("YES"));
    EXPECT_FALSE(FullScreenSwitchInitialState(globals));
    EXPECT_FALSE(globals.g_bFullScreen);
    EXPECT_FALSE(globals.g_bVBlank);

    FullScreenSwitchChanged(globals, true);
    EXPECT_EQ(globals.g_sFullScreen, QStringLiteral("No"));
    FullScreenSwitchChanged(globals, false);
    EXPECT_EQ(globals.g_sFullScreen, QStringLiteral("Yes"));
}

TEST_F(SettingsTest, RememberedServerOnceTheSkinIsLoaded)
{
    writeSettings(QStringLiteral("[客户端]\r\n默认服务器=42\r\n"));
    Accounts remembered(QStringLiteral("17"));
    ReadSettings(globals, &remembered);
    EXPECT_EQ(globals.g_nServerId, 17);
    EXPECT_EQ(remembered.loads, 1);

    Accounts none((QString()));
    ReadSettings(globals, &none);
    EXPECT_EQ(globals.g_nServerId, 42);
    EXPECT_EQ(none.loads, 1);

    Accounts garbage(QStringLiteral("12abc"));
    log.take();
    ReadSettings(globals, &garbage);
    EXPECT_EQ(garbage.loads, 0) << "a server id that is not a number ends the read";
    // The file was read; the failure is the remembered id's, not the file's.
    EXPECT_EQ(log.take(),
              QStringList({QStringLiteral("读取配置文件成功 ") + SettingsFileName(globals.g_sAppTitle),
                           QStringLiteral("remembered server id '12abc' is not a number")}));
}

TEST_F(SettingsTest, WriteSettingsCreatesTheFile)
{
    globals.g_sDefaultAccount = QStringLiteral("张三");
    globals.g_nServerId = 5;
    globals.g_bFullScreen = true;
    ASSERT_TRUE(WriteSettings(globals));
    EXPECT_EQ(log.take(),
              QStringList{QStringLiteral("保存配置文件 ") + SettingsFileName(globals.g_sAppTitle)});
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              AnsiCodec::fromUnicode(QStringLiteral(
                  "[客户端]\r\n默认账号=张三\r\n默认服务器=5\r\n分辨率=8\r\n窗口化=1\r\n垂直同步=1\r\n")));

    Globals other;
    other.g_sAppTitle = QStringLiteral("Another Title");
    EXPECT_NE(SettingsFileName(other.g_sAppTitle), SettingsFileName(globals.g_sAppTitle));
}

TEST_F(SettingsTest, GameIniBesideTheLauncherOrInTheGameDirectory)
{
    QTemporaryDir launcher;
    QTemporaryDir game;
    globals.sLauncherDir = launcher.path() + u'/';
    globals.g_sFenPath = game.path() + u'/';
    globals.g_sResolution = QStringLiteral("1024x768");
    globals.g_LinkServerNode.gSrvid = QStringLiteral("9");
    globals.g_LinkServerNode.comBoxInfo = 2;

    // The game's ini folder does not exist yet: the save makes it.
    ASSERT_FALSE(QFileInfo::exists(game.filePath(QStringLiteral("ZelQarix"))));
    ASSERT_TRUE(SaveGameIni(globals));
    const QString inGame = game.filePath(QStringLiteral("ZelQarix/ini/launcher.ini"));
    QFile file(inGame);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[Config]\r\nFullScreen=YES\r\n[playerRecord]\r\nResolution="
                                         "1024x768\r\ngSrvid=9\r\nSelectComIfo=2\r\n"));

    ASSERT_TRUE(QDir().mkpath(launcher.filePath(QStringLiteral("ZelQarix/ini"))));
    QFile beside(launcher.filePath(QStringLiteral("ZelQarix/ini/launcher.ini")));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.write("[UerID]\r\npams=keep\r\n");
    beside.close();
    FullScreenSwitchChanged(globals, true);
    ASSERT_TRUE(SaveGameIni(globals));
    const ProfileFile written(beside.fileName());
    EXPECT_EQ(written.readString(QStringLiteral("Config"), QStringLiteral("FullScreen")),
              QStringLiteral("No"));
    EXPECT_EQ(written.readString(QStringLiteral("UerID"), QStringLiteral("pams")), QStringLiteral("keep"));
}
