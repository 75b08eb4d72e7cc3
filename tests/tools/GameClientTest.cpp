/*
 * Runs the built game client in a temporary game directory and checks the JSON report it prints
 * about what it received. The report covers command-line switches, values from ini/launcher.ini,
 * and the game environment written by WriteGameEnv. A second run over a damaged env.json must exit
 * with 1 and report the header error. In that run res_task, which is not passed, is null.
 */
#include "core/ProfileFile.h"
#include "launch/GameEnvironment.h"
#include "platform/VersionInfo.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zel;
using json = nlohmann::json;

namespace {

struct ClientRun {
    int exitCode = -1;
    json report;
};

// Removes both display variables so the client has no screen to open a window on. The client runs
// from workDir for up to 30 seconds, and all of its standard output is parsed as one JSON
// document. Output that is not JSON makes json::parse throw, which fails the test.
ClientRun runClient(const QString &workDir, const QStringList &args)
{
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    client.setProcessEnvironment(env);
    client.setWorkingDirectory(workDir);
    client.start(QStringLiteral(GAMECLIENT_PATH), args);
    client.waitForFinished(30000);
    return {client.exitCode(), json::parse(client.readAllStandardOutput().toStdString())};
}

} // namespace

TEST(GameClient, ReportsWhatTheLauncherHandedOver)
{
    EXPECT_EQ(GetFileDescription(QStringLiteral(GAMECLIENT_PATH)), QStringLiteral("Zel Qarix"));

    QTemporaryDir game;
    // The client runs from the ZelQarix subdirectory and reads its ini there. WriteGameEnv is
    // given the parent directory with a trailing slash.
    const QString zel = game.filePath(QStringLiteral("ZelQarix"));
    ASSERT_TRUE(QDir().mkpath(zel + QStringLiteral("/ini")));
    ProfileFile ini(zel + QStringLiteral("/ini/launcher.ini"));
    ini.writeString(QStringLiteral("Config"), QStringLiteral("FullScreen"), QStringLiteral("No"));
    ini.writeString(QStringLiteral("playerRecord"), QStringLiteral("gSrvid"), QStringLiteral("9"));
    ASSERT_TRUE(ini.save());
    GameEnvironment env;
    env.appid = 1001;
    env.title = QStringLiteral("热血一区");
    env.token = QStringLiteral("tok");
    WriteGameEnv(game.path() + u'/', env);

    const ClientRun run =
        runClient(zel, {QStringLiteral("-loader"), QStringLiteral("-res_task"), QStringLiteral("8")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.report["commandLine"]["loader"], true);
    EXPECT_EQ(run.report["commandLine"]["res_task"], 8);
    EXPECT_EQ(run.report["launcherIni"]["FullScreen"], "No");
    EXPECT_EQ(run.report["launcherIni"]["gSrvid"], "9");
    // The reported environment must equal GameEnvironmentJson of the same structure, so every
    // field that function writes is compared.
    EXPECT_EQ(run.report["env"]["content"], json::parse(GameEnvironmentJson(env).toStdString()));
    EXPECT_EQ(run.report["env"]["content"]["title"], "热血一区");

    QFile damaged(zel + QStringLiteral("/env.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not an env file");
    damaged.close();
    const ClientRun bad = runClient(zel, {QStringLiteral("-loader")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.report["env"]["error"], "the header is not Vb7Hn2Rd");
    EXPECT_TRUE(bad.report["commandLine"]["res_task"].is_null());
}
