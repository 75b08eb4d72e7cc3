/*
 * Runs ReadSettings, WriteSettings, SaveGameIni and the full screen switch helpers against
 * settings files in a per-test temporary folder, which SettingsFileName finds through TMPDIR. The
 * launcher file is written and read in the ANSI code page through AnsiCodec, and each read or
 * write leaves one log line. Missing or malformed keys fall back to defaults key by key, and a
 * RememberedAccounts object can override the server id. The game's own ini goes beside the
 * launcher when one is already there, and into the game folder otherwise.
 */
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
        // SettingsFileName is built from TMPDIR, so this points every read and write at this
        // test's folder.
        qputenv("TMPDIR", tmp.path().toUtf8());
        // The title names the file, so each test's file sits in its own folder under the same
        // name.
        globals.g_sAppTitle = QStringLiteral("热血传奇");
    }
    void TearDown() override { qunsetenv("TMPDIR"); }

    QString settingsPath() const { return tmp.filePath(QStringLiteral("热血传奇.ini")); }
    // Text is encoded as the launcher stores it, not as UTF-8.
    void writeSettings(const QString &text) { writeBytes(AnsiCodec::fromUnicode(text)); }
    void writeBytes(const QByteArray &bytes)
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir tmp;
    Globals globals;
    RecordingLog log;
};

// Stands in for the remembered accounts: it returns the given id and counts how often the accounts
// are loaded.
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
    // The name keeps a backslash after the folder, yet the file that settingsPath() writes is
    // found under it, as the next test shows.
    EXPECT_EQ(path, tmp.path() + QStringLiteral("/\\热血传奇.ini"));
    ReadSettings(globals, nullptr);
    // With no file, the only effect is the failure line naming the path.
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("读取配置文件失败 ") + path});
    const Globals initial;
    EXPECT_EQ(globals.g_nResolution, 8);
    EXPECT_FALSE(globals.g_bFullScreen);
    EXPECT_TRUE(globals.g_bVBlank);
    EXPECT_EQ(globals.g_sDefaultAccount, QString());
    EXPECT_EQ(globals.g_sFullScreen, QStringLiteral("YES"));
    // A false switch state stands for full screen, matching g_sFullScreen "YES".
    EXPECT_FALSE(FullScreenSwitchInitialState(globals)); // off: full screen
    // The window size and 3D values come from a freshly built Globals.
    EXPECT_EQ(initial.g_nWindowWidth, 1024);
    EXPECT_EQ(initial.g_nWindowHeight, 768);
    EXPECT_TRUE(initial.g_bDo3D);
}

TEST_F(SettingsTest, ReadsTheKeysWithTheirDefaults)
{
    // This file has no [Config] section and no 窗口化 key.
    writeSettings(QStringLiteral("[客户端]\r\n默认账号=player1\r\n默认服务器=42\r\n分辨率=3\r\n"));
    ReadSettings(globals, nullptr);
    EXPECT_EQ(log.take(),
              QStringList{QStringLiteral("读取配置文件成功 ") + SettingsFileName(globals.g_sAppTitle)});
    EXPECT_EQ(globals.g_sDefaultAccount, QStringLiteral("player1"));
    EXPECT_EQ(globals.g_nServerId, 42);
    EXPECT_EQ(globals.g_nResolution, 3);
    EXPECT_TRUE(globals.g_bFullScreen) << "no 窗口化 key reads as full screen";
    // A missing FullScreen key under [Config] reads as "NO", which turns the switch on.
    EXPECT_EQ(globals.g_sFullScreen, QStringLiteral("NO"));
    EXPECT_TRUE(FullScreenSwitchInitialState(globals));

    // "yes" reads back upper-cased, and 窗口化=0 clears g_bFullScreen.
    writeSettings(QStringLiteral("[Config]\r\nFullScreen=yes\r\n[客户端]\r\n窗口化=0\r\n垂直同步=0\r\n"));
    ReadSettings(globals, nullptr);
    EXPECT_EQ(globals.g_sFullScreen, QStringLiteral("YES"));
    EXPECT_FALSE(FullScreenSwitchInitialState(globals));
    EXPECT_FALSE(globals.g_bFullScreen);
    EXPECT_FALSE(globals.g_bVBlank);

    // The switch stores "No" and "Yes" in mixed case, unlike the upper-case values read from the
    // file.
    FullScreenSwitchChanged(globals, true);
    EXPECT_EQ(globals.g_sFullScreen, QStringLiteral("No"));
    FullScreenSwitchChanged(globals, false);
    EXPECT_EQ(globals.g_sFullScreen, QStringLiteral("Yes"));
}

TEST_F(SettingsTest, RememberedServerOnceTheSkinIsLoaded)
{
    writeSettings(QStringLiteral("[客户端]\r\n默认服务器=42\r\n"));
    Accounts remembered(QStringLiteral("17"));
    // A non-empty remembered id replaces the 42 from the file, and the accounts are loaded once.
    ReadSettings(globals, &remembered);
    EXPECT_EQ(globals.g_nServerId, 17);
    EXPECT_EQ(remembered.loads, 1);

    Accounts none((QString()));
    // An empty id keeps the file's value, and the accounts still load.
    ReadSettings(globals, &none);
    EXPECT_EQ(globals.g_nServerId, 42);
    EXPECT_EQ(none.loads, 1);

    Accounts garbage(QStringLiteral("12abc"));
    log.take();
    // Clears the earlier lines so that this read's two lines are checked alone.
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
    // 窗口化 mirrors g_bFullScreen, so true writes 1. Keys come in a fixed order, each value taken
    // from globals, and the network keys are written even at their defaults.
    ASSERT_TRUE(WriteSettings(globals));
    EXPECT_EQ(log.take(),
              QStringList{QStringLiteral("保存配置文件 ") + SettingsFileName(globals.g_sAppTitle)});
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              AnsiCodec::fromUnicode(QStringLiteral(
                  "[客户端]\r\n默认账号=张三\r\n默认服务器=5\r\n分辨率=8\r\n窗口化=1\r\n垂直同步=1\r\n"
                  "下载限速=0\r\n代理方式=0\r\n代理地址=\r\n代理端口=0\r\n")));

    Globals other;
    other.g_sAppTitle = QStringLiteral("Another Title");
    // The title is part of the name, so these two titles give different files.
    EXPECT_NE(SettingsFileName(other.g_sAppTitle), SettingsFileName(globals.g_sAppTitle));
}

TEST_F(SettingsTest, NetworkSettingsInTheFile)
{
    globals.g_nDownloadLimit = 200;
    globals.g_nProxyMode = ProxyMode::Socks5;
    globals.g_sProxyHost = QStringLiteral("proxy.lan");
    globals.g_nProxyPort = 1080;
    // Socks5 is written as mode 3, and the limit as the number in KB/s.
    ASSERT_TRUE(WriteSettings(globals));

    // The file as Windows writes it under code page 936, computed outside our code:
    //   python3 -c 'print(("[客户端]\r\n默认账号=\r\n默认服务器=0\r\n分辨率=8\r\n窗口化=0\r\n垂直同步=1\r\n"
    //                      "下载限速=200\r\n代理方式=3\r\n代理地址=proxy.lan\r\n代理端口=1080\r\n").encode("gbk"))'
    // 下载限速 cf c2 d4 d8 cf de cb d9, 代理方式 b4 fa c0 ed b7 bd ca bd,
    // 代理地址 b4 fa c0 ed b5 d8 d6 b7, 代理端口 b4 fa c0 ed b6 cb bf da.
    const QByteArray expected(
        "[\xbf\xcd\xbb\xa7\xb6\xcb]\r\n\xc4\xac\xc8\xcf\xd5\xcb\xba\xc5=\r\n"
        "\xc4\xac\xc8\xcf\xb7\xfe\xce\xf1\xc6\xf7=0\r\n\xb7\xd6\xb1\xe6\xc2\xca=8\r\n"
        "\xb4\xb0\xbf\xda\xbb\xaf=0\r\n\xb4\xb9\xd6\xb1\xcd\xac\xb2\xbd=1\r\n"
        "\xcf\xc2\xd4\xd8\xcf\xde\xcb\xd9=200\r\n\xb4\xfa\xc0\xed\xb7\xbd\xca\xbd=3\r\n"
        "\xb4\xfa\xc0\xed\xb5\xd8\xd6\xb7=proxy.lan\r\n\xb4\xfa\xc0\xed\xb6\xcb\xbf\xda=1080\r\n");
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);

    // The same bytes read back.
    writeBytes(expected);
    // A fresh Globals shows that each value comes from the file, not from an earlier state.
    Globals read;
    read.g_sAppTitle = globals.g_sAppTitle;
    ReadSettings(read, nullptr);
    EXPECT_EQ(read.g_nDownloadLimit, 200);
    EXPECT_EQ(read.g_nProxyMode, ProxyMode::Socks5);
    EXPECT_EQ(read.g_sProxyHost, QStringLiteral("proxy.lan"));
    EXPECT_EQ(read.g_nProxyPort, 1080);
}

TEST_F(SettingsTest, MalformedNetworkValuesReadAsTheDefaults)
{
    // A limit that is negative, above 1048576 or not a number reads as 0. A mode that is 4, -1 or
    // text reads as System. A port above 65535 or not a number reads as 0 and also sends the mode
    // back to System, as does an empty or missing host. The host is trimmed and kept even then.
    const struct {
        const char *keys;
        int limit;
        ProxyMode mode;
        const char *host;
        int port;
    } cases[] = {
        {"", 0, ProxyMode::System, "", 0},
        {"下载限速=1048576\r\n代理方式=1\r\n", kMaxDownloadLimit, ProxyMode::None, "", 0},
        {"下载限速=abc\r\n", 0, ProxyMode::System, "", 0},
        {"下载限速=-1\r\n", 0, ProxyMode::System, "", 0},
        {"下载限速=1048577\r\n", 0, ProxyMode::System, "", 0},
        {"代理方式=4\r\n", 0, ProxyMode::System, "", 0},
        {"代理方式=-1\r\n", 0, ProxyMode::System, "", 0},
        {"代理方式=HTTP\r\n代理地址=proxy.lan\r\n代理端口=8080\r\n", 0, ProxyMode::System, "proxy.lan", 8080},
        {"代理方式=2\r\n代理地址= proxy.lan \r\n代理端口=65535\r\n", 0, ProxyMode::Http, "proxy.lan", 65535},
        {"代理方式=2\r\n代理地址=proxy.lan\r\n代理端口=65536\r\n", 0, ProxyMode::System, "proxy.lan", 0},
        {"代理方式=2\r\n代理地址=proxy.lan\r\n代理端口=x\r\n", 0, ProxyMode::System, "proxy.lan", 0},
        {"代理方式=3\r\n代理地址=\r\n代理端口=1080\r\n", 0, ProxyMode::System, "", 1080},
        {"代理方式=3\r\n代理端口=1080\r\n", 0, ProxyMode::System, "", 1080},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        writeSettings(QStringLiteral("[客户端]\r\n分辨率=3\r\n") + QString::fromUtf8(c.keys));
        // What a missing key leaves is the default, not the value before the read.
        globals.g_nDownloadLimit = 500;
        globals.g_nProxyMode = ProxyMode::Socks5;
        globals.g_sProxyHost = QStringLiteral("earlier");
        globals.g_nProxyPort = 9;
        ReadSettings(globals, nullptr);
        // The resolution still reads 3, so a bad network key does not stop the rest of the read.
        EXPECT_EQ(globals.g_nResolution, 3);
        EXPECT_EQ(globals.g_nDownloadLimit, c.limit);
        EXPECT_EQ(int(globals.g_nProxyMode), int(c.mode));
        EXPECT_EQ(globals.g_sProxyHost, QString::fromUtf8(c.host));
        EXPECT_EQ(globals.g_nProxyPort, c.port);
    }
}

TEST_F(SettingsTest, GameIniBesideTheLauncherOrInTheGameDirectory)
{
    QTemporaryDir launcher;
    QTemporaryDir game;
    // Both folders end with a slash, as the helpers append names to them.
    globals.sLauncherDir = launcher.path() + u'/';
    globals.g_sFenPath = game.path() + u'/';
    globals.g_sResolution = QStringLiteral("1024x768");
    globals.g_LinkServerNode.gSrvid = QStringLiteral("9");
    globals.g_LinkServerNode.comBoxInfo = 2;

    // The game's ini folder does not exist yet: the save makes it.
    ASSERT_FALSE(QFileInfo::exists(game.filePath(QStringLiteral("ZelQarix"))));
    // With nothing beside the launcher, the save goes into the game folder and creates the
    // ZelQarix/ini folders on the way.
    ASSERT_TRUE(SaveGameIni(globals));
    const QString inGame = game.filePath(QStringLiteral("ZelQarix/ini/launcher.ini"));
    QFile file(inGame);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // FullScreen comes from the initial "YES", Resolution from g_sResolution, and gSrvid and
    // SelectComIfo from the linked server node.
    EXPECT_EQ(file.readAll(), QByteArray("[Config]\r\nFullScreen=YES\r\n[playerRecord]\r\nResolution="
                                         "1024x768\r\ngSrvid=9\r\nSelectComIfo=2\r\n"));

    ASSERT_TRUE(QDir().mkpath(launcher.filePath(QStringLiteral("ZelQarix/ini"))));
    QFile beside(launcher.filePath(QStringLiteral("ZelQarix/ini/launcher.ini")));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.write("[UerID]\r\npams=keep\r\n");
    beside.close();
    // Makes FullScreen "No" for the next save.
    FullScreenSwitchChanged(globals, true);
    // Now that a file exists beside the launcher, the save updates it there: its own section stays
    // and FullScreen is written into it.
    ASSERT_TRUE(SaveGameIni(globals));
    const ProfileFile written(beside.fileName());
    EXPECT_EQ(written.readString(QStringLiteral("Config"), QStringLiteral("FullScreen")),
              QStringLiteral("No"));
    EXPECT_EQ(written.readString(QStringLiteral("UerID"), QStringLiteral("pams")), QStringLiteral("keep"));
}
