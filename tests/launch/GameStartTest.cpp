#include "core/Log.h"
#include "launch/GameStart.h"

#include "launch/StandInClient.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zel;
using json = nlohmann::json;

namespace {

// Answers the launcher's questions with fixed values that each case may change, and records each
// call as text so that whole lists can be compared.
struct FakeHost : GameStartHost {
    QString account = QStringLiteral("demo");
    QString password = QStringLiteral("demo123");
    bool loginResult = true;
    int maxClient = 3;

    QStringList messages;
    QStringList status;
    QStringList logins;
    QStringList saved;
    int exits = 0;

    // Recorded as caption|text; the third argument is ignored.
    void ShowMessage(const QString &caption, const QString &text, bool) override { messages << caption + u'|' + text; }
    // Recorded as the message type's number, a bar and the message, as in 1|....
    void Print(TMessageType type, const QString &message) override { status << QString::number(type) + u'|' + message; }
    QString AccountText() override { return account; }
    QString PasswordText() override { return password; }
    bool SendLogin(const QString &a, const QString &p) override
    {
        logins << a + u'/' + p;
        // loginResult decides what the launcher sees; the fake sets no globals.
        return loginResult;
    }
    void SavePW(const QString &a, const QString &p) override { saved << a + u'/' + p; }
    int MaxClient() override { return maxClient; }
    ResourceValues Resources() override
    {
        // The order is GM resource URL, GM version, resource URL and version, matched by
        // gmres_url, gmres_ver, res_url and res_ver in the environment file.
        return {QStringLiteral("http://gm.res/"), QStringLiteral("g9"), QStringLiteral("http://res/"), QStringLiteral("r3")};
    }
    void ExitLauncher() override { ++exits; }
};

class GameStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A game directory with a blank in its name, as the launcher writes paths.
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("My Game")));
        gameDir = root.filePath(QStringLiteral("My Game")) + u'/';
        // The game path keeps backslashes, the way the launcher stores it, and ends with one.
        globals.g_sFenPath = QString(gameDir).replace(u'/', u'\\');
        globals.g_sServerName = QStringLiteral("苍月岛");
        globals.g_sServerIP = QStringLiteral("127.0.0.1");
        globals.g_nServerPort = 7000;
        globals.g_sResHost = QStringLiteral("res.local");
        globals.g_nResPort = 8080;
        globals.g_sEnvSrvName = QStringLiteral("s5");
        globals.g_nServerId = 5;
        globals.g_ExeInfo.appid = 1001;
        globals.g_ExeInfo.Promoter = 3;
        globals.g_ExeInfo.sGameId = QStringLiteral("g7");
        globals.g_ExeInfo.sAppKey = QStringLiteral("secret-app-key");
        globals.g_sUserName = QStringLiteral("demo");
        globals.g_sUserId = QStringLiteral("10001");
        globals.g_sToken = QStringLiteral("tok-123");
        globals.g_nXnTask = 0;
        // true means the real-name rules let the player in; one case clears it.
        loginSucess = true;
    }

public:
#ifdef Q_OS_WIN
    // A client that is no program: CreateProcess answers ERROR_BAD_EXE_FORMAT.
    static inline const QString kUnstartableError = QStringLiteral("193");
    void makeClientUnstartable()
    {
        QFile client(gameDir + QStringLiteral("ZelQarix/GameClient.exe"));
        ASSERT_TRUE(client.open(QIODevice::WriteOnly | QIODevice::Truncate));
        client.write("not a program");
    }
#else
    // A client without execute permission: exec answers EACCES.
    static inline const QString kUnstartableError = QStringLiteral("13");
    void makeClientUnstartable()
    {
        QFile(gameDir + QStringLiteral("ZelQarix/GameClient.exe")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
#endif

    QTemporaryDir root;
    QString gameDir;
    Globals globals;
    FakeHost host;
    bool loginSucess = false;
    // Declared after globals, host and loginSucess, so those are built before it.
    GameStart start{globals, host, loginSucess};
};

} // namespace

TEST(GameStartValues, ResourceTasksAndCommandLine)
{
    // Levels 0 to 3 halve from 32 down to 4, while 4 and -1 fall back to 8.
    const int expected[][2] = {{0, 32}, {1, 16}, {2, 8}, {3, 4}, {4, 8}, {-1, 8}};
    for (const auto &e : expected)
        EXPECT_EQ(ResTaskFor(e[0]), e[1]) << e[0];
    // The client path is the game path plus ZelQarix\GameClient.exe, followed by -loader and
    // -res_task.
    EXPECT_EQ(GameCommandLine(QStringLiteral("D:\\Game\\"), 32),
              QStringLiteral("D:\\Game\\ZelQarix\\GameClient.exe -loader -res_task 32"));
    // Blanks stay unquoted in the logged text.
    EXPECT_EQ(GameCommandLine(QStringLiteral("D:\\My Game\\"), 8),
              QStringLiteral("D:\\My Game\\ZelQarix\\GameClient.exe -loader -res_task 8"));
}

TEST_F(GameStartTest, StartsTheClientWithItsCommandLineDirectoryAndEnvironment)
{
    StandInClient client(gameDir);
    start.StartGame();
    // A start that succeeds asks the launcher to exit once and prints no status line.
    EXPECT_EQ(host.exits, 1);
    EXPECT_TRUE(host.status.isEmpty()) << host.status.join(u'\n').toStdString();
    // The user id is cleared after a successful start.
    EXPECT_TRUE(globals.g_sUserId.isEmpty());

    const json report = client.report();
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(StandInClient::program(report), gameDir + QStringLiteral("ZelQarix/GameClient.exe"));
    // res_task 32 follows from g_nXnTask 0.
    EXPECT_EQ(report["commandLine"]["arguments"], json({"-loader", "-res_task", "32"}));
    EXPECT_EQ(QString::fromStdString(report["workingDirectory"].get<std::string>()) + u'/',
              gameDir + QStringLiteral("ZelQarix/"));
    const json env = report["env"]["content"];
    ASSERT_TRUE(env.is_object()) << report.dump();
    EXPECT_EQ(env["title"], "苍月岛");
    EXPECT_EQ(env["ip"], "127.0.0.1");
    EXPECT_EQ(env["port"], 7000);
    EXPECT_EQ(env["rsip"], "res.local");
    EXPECT_EQ(env["rsport"], 8080);
    EXPECT_EQ(env["srvname"], "s5");
    EXPECT_EQ(env["serverId"], 5);
    EXPECT_EQ(env["user_id"], "10001");
    EXPECT_EQ(env["user_name"], "demo");
    EXPECT_EQ(env["token"], "tok-123");
    EXPECT_EQ(env["appkey"], "secret-app-key");
    EXPECT_EQ(env["promoteid"], 3);
    EXPECT_EQ(env["res_url"], "http://res/");
    EXPECT_EQ(env["res_ver"], "r3");
    EXPECT_EQ(env["gmres_url"], "http://gm.res/");
    EXPECT_EQ(env["gmres_ver"], "g9");
    EXPECT_EQ(env["resolution"], "1024x768");
}

TEST_F(GameStartTest, LoginStatesAndRefusals)
{
    const struct {
        const char *what;
        std::function<void(GameStartTest &)> arrange;
        QStringList messages;
        QStringList status;
        QStringList logins;
        QStringList saved;
        bool loggedInAfter;
    } cases[] = {
        {"no server chosen", [](GameStartTest &t) { t.globals.g_sServerIP.clear(); },
         {QStringLiteral("提示|请先选择游戏区！")}, {}, {}, {}, true},
        {"empty account", [](GameStartTest &t) { t.globals.g_sUserId.clear(); t.host.account.clear(); },
         {QStringLiteral("提示|用户名不能为空！")}, {}, {}, {}, false},
        {"empty password", [](GameStartTest &t) { t.globals.g_sUserId.clear(); t.host.password.clear(); },
         {QStringLiteral("提示|密码不能为空！")}, {}, {}, {}, false},
        {"login handled", [](GameStartTest &t) { t.globals.g_sUserId.clear(); },
         {}, {}, {QStringLiteral("demo/demo123")}, {QStringLiteral("demo/demo123")}, false},
        {"login failed", [](GameStartTest &t) { t.globals.g_sUserId.clear(); t.host.loginResult = false; },
         {}, {}, {QStringLiteral("demo/demo123")}, {}, false},
        {"logged in but held by the real-name rules", [](GameStartTest &t) { t.loginSucess = false; },
         {}, {}, {}, {}, true},
        {"client missing", [](GameStartTest &t) { QFile::remove(t.gameDir + QStringLiteral("ZelQarix/GameClient.exe")); },
         {}, {QStringLiteral("1|客户端文件“ZelQarix\\GameClient.exe”不存在，无法启动游戏")}, {}, {}, true},
        {"no more clients", [](GameStartTest &t) { t.host.maxClient = 0; },
         {QStringLiteral("提示|不可打开更多的客户端！")}, {}, {}, {}, true},
        {"environment file cannot be created",
         [](GameStartTest &t) { QDir().mkpath(t.gameDir + QStringLiteral("ZelQarix/env.json")); },
         {}, {QStringLiteral("1|无法写入“ZelQarix\\env.json”，无法启动游戏")}, {}, {}, true},
        {"process cannot be created", [](GameStartTest &t) { t.makeClientUnstartable(); },
         {}, {QStringLiteral("1|游戏启动失败.Error:") + kUnstartableError}, {}, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(gameDir + QStringLiteral("ZelQarix")).removeRecursively();
        StandInClient client(gameDir);
        // A fresh host and a second SetUp reset every value an arrange step may change.
        host = FakeHost{};
        SetUp();
        c.arrange(*this);
        start.StartGame();
        EXPECT_EQ(host.messages, c.messages);
        EXPECT_EQ(host.status, c.status);
        EXPECT_EQ(host.logins, c.logins);
        EXPECT_EQ(host.saved, c.saved);
        // No case ends with the launcher exiting.
        EXPECT_EQ(host.exits, 0);
        // loggedInAfter is whether g_sUserId is still set; a failed process start clears it too,
        // while the refusals before that point keep it.
        EXPECT_EQ(!globals.g_sUserId.isEmpty(), c.loggedInAfter);
        EXPECT_FALSE(QFile::exists(gameDir + QStringLiteral("report.json")));
        if (!c.logins.isEmpty()) {
            // A login attempt stores the account as the default account whether or not the login
            // succeeds.
            EXPECT_EQ(globals.g_sDefaultAccount, QStringLiteral("demo"));
        }
    }
}
