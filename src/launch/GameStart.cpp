/*
 * Runs the start button: once a server is chosen, it either sends a login or, after the login has
 * succeeded, writes the environment file and starts the client detached. StartGame works on the
 * shared Globals and on the caller's login flag, held by reference. A press with no user id only
 * sends the login. A later press, after the user id and flag have been set elsewhere, calls
 * launch. The host window supplies dialogs, credentials, the client limit and resource values, and
 * is told to exit once the client runs.
 */
#include "launch/GameStart.h"

#include "core/Log.h"
#include "core/ZelError.h"
#include "launch/GameEnvironment.h"
#include "platform/NativePath.h"
#include "platform/Process.h"

#include <QFileInfo>

namespace zel {

namespace {

const QString kClient = QStringLiteral("ZelQarix\\GameClient.exe");
const QString kHint = QStringLiteral("提示");

} // namespace

// Maps the download-speed choice to a task count: 0 gives 32, 1 gives 16, 3 gives 4, and 2 or any
// other value gives 8.
int ResTaskFor(int xnTask)
{
    switch (xnTask) {
    case 0:
        return 32;
    case 1:
        return 16;
    case 3:
        return 4;
    default:
        return 8;
    }
}

QString GameCommandLine(const QString &fenPath, int resTask)
{
    // Used only for the log. With fenPath "C:\G\" and 8, it reads "C:\G\ZelQarix\GameClient.exe
    // -loader -res_task 8". The process itself gets its arguments as a separate list.
    return QStringLiteral("%1%2 %3 -res_task %4").arg(fenPath, kClient, QStringLiteral("-loader")).arg(resTask);
}

GameStart::GameStart(Globals &globals, GameStartHost &host, bool &boLoginSucess)
    : m_globals(globals), m_host(host), m_loginSucess(boLoginSucess)
{
}

void GameStart::StartGame()
{
    if (m_globals.g_sServerName.isEmpty() || m_globals.g_sServerIP.isEmpty()) {
        m_host.ShowMessage(kHint, QStringLiteral("请先选择游戏区！"), true);
        return;
    }
    // No user id means no completed login. The flag is reset, the typed account is remembered even
    // when empty, and the press ends once the login is sent.
    if (m_globals.g_sUserId.isEmpty()) {
        m_loginSucess = false;
        const QString account = m_host.AccountText();
        m_globals.g_sDefaultAccount = account;
        const QString password = m_host.PasswordText();
        if (account.isEmpty()) {
            m_host.ShowMessage(kHint, QStringLiteral("用户名不能为空！"), true);
            return;
        }
        if (password.isEmpty()) {
            m_host.ShowMessage(kHint, QStringLiteral("密码不能为空！"), true);
            return;
        }
        // The password is saved only when SendLogin reports success. Launching waits for a later
        // press.
        if (m_host.SendLogin(account, password))
            m_host.SavePW(account, password);
        return;
    }
    // The flag refers to the caller's bool, which this class only ever clears.
    if (m_loginSucess)
        launch();
}

void GameStart::launch()
{
    WriteLog(QStringLiteral("开始启动游戏 ") + m_globals.g_sFenPath + kClient);
    if (!QFileInfo::exists(ToNativePath(m_globals.g_sFenPath + kClient))) {
        m_host.Print(mtError, QStringLiteral("客户端文件“%1”不存在，无法启动游戏").arg(kClient));
        return;
    }
    // No started client is kept (the launcher ends once one runs), so only a limit of 0 refuses.
    if (m_host.MaxClient() <= 0) {
        m_host.ShowMessage(kHint, QStringLiteral("不可打开更多的客户端！"), true);
        return;
    }
    const ResourceValues res = m_host.Resources();
    GameEnvironment env;
    env.appid = m_globals.g_ExeInfo.appid;
    env.promoteid = m_globals.g_ExeInfo.Promoter;
    env.resolution = m_globals.g_sResolution;
    env.serverId = m_globals.g_nServerId;
    env.gameid = m_globals.g_ExeInfo.sGameId;
    env.modlist = m_globals.g_ExeInfo.sGameAddress;
    env.appkey = m_globals.g_ExeInfo.sAppKey;
    env.user_name = m_globals.g_sUserName;
    env.user_id = m_globals.g_sUserId;
    env.token = m_globals.g_sToken;
    env.ip = m_globals.g_sServerIP;
    env.port = m_globals.g_nServerPort;
    env.title = m_globals.g_sServerName;
    env.rsip = m_globals.g_sResHost;
    env.rsport = m_globals.g_nResPort;
    env.srvname = m_globals.g_sEnvSrvName;
    env.res_url = res.FresURL_win;
    env.res_ver = res.FresVerPc;
    env.gmres_url = res.FgmPcResURL;
    env.gmres_ver = res.FgmResVerWin;
    try {
        WriteGameEnv(m_globals.g_sFenPath, env);
    } catch (const ZelError &e) {
        WriteLog(e.message());
        m_host.Print(mtError, QStringLiteral("无法写入“ZelQarix\\env.json”，无法启动游戏"));
        return;
    }
    // The user id is cleared once the file is written, so any later press, including one after a
    // failed start, logs in again before launching.
    m_globals.g_sUserId.clear();

    const int resTask = ResTaskFor(m_globals.g_nXnTask);
    WriteLog(QStringLiteral("sCommandLine ") + GameCommandLine(m_globals.g_sFenPath, resTask));
    // The client starts detached, with the ZelQarix folder as its working directory and the same
    // arguments the log shows.
    const ProcessStart started =
        StartDetachedProcess(ToNativePath(m_globals.g_sFenPath + kClient),
                             {QStringLiteral("-loader"), QStringLiteral("-res_task"), QString::number(resTask)},
                             ToNativePath(m_globals.g_sFenPath + QStringLiteral("ZelQarix\\")));
    if (!started.started) {
        m_host.Print(mtError, QStringLiteral("游戏启动失败.Error:") + QString::number(started.errorCode));
        return;
    }
    // The launcher asks to exit only after the client has started.
    m_host.ExitLauncher();
}

} // namespace zel
