/*
 * Central controller of the launcher. The constructor resets the link node, reads settings without
 * remembered accounts, applies the network settings, loads the exe info, and builds the gate
 * connection, catalogue retrieval, account panel and update catalogue. Open starts a 10 ms
 * single-shot timer. Its tick runs StartupSequence and forwards each step and the final result as
 * signals. The class also serves as host to the server view and the gate, relaying connections,
 * messages and dialogs, and its destructor saves the settings.
 */
#include "shell/app/TuClientApp.h"

#include "core/Log.h"
#include "platform/NativePath.h"
#include "shell/DataFile.h"
#include "shell/NetworkSettings.h"
#include "shell/Settings.h"
#include "shell/app/AccountPanel.h"
#include "shell/app/MainWindow.h"
#include "shell/app/MessagePresenter.h"
#include "shell/app/StartupSequence.h"
#include "shell/ui/dialogs/TFrmSetting.h"
#include "update/UpdateCatalogue.h"
#include "update/UpdatePasses.h"
#include "update/ui/TfrmUpgradeDownload.h"

#include <QCoreApplication>

namespace zel {

TuClientApp::TuClientApp(Globals &globals, LauncherEnvironment environment, MessagePresenter &messages)
    : m_globals(globals),
      m_env(std::move(environment)),
      m_messages(messages),
      FServerInfo(m_env.deployment),
      m_serverView(globals, FServerInfo, *this)
{
    m_globals.g_LinkServerNode = TLinkServerNode{};
    m_globals.g_LinkServerNode.comBoxInfo = -1;
    // The first read passes no remembered accounts, because the skin's remember box is not there
    // yet. ReadSettings repeats the read once rememberedAccounts can return the panel.
    zel::ReadSettings(m_globals, nullptr, m_env.settingsPath);
    ApplyNetworkSettings(m_globals);
    TExeInfo info;
    // The globals keep their earlier exe info unless the data file loads a record for the running
    // exe.
    if (DataFile(m_env.dataFilePath).LoadExeInfo(info, m_env.exePath))
        m_globals.g_ExeInfo = info;
    m_globals.g_nServerId = 0;

    // Because the timer is single-shot, the start-up runs once from the event loop, after Open has
    // returned and the default account is shown.
    FTimer.setInterval(10);
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TuClientApp::startupTick);
    // Each ArmConnectTimer restarts this 100 ms single-shot timer, so only one DeferredConnect
    // follows a burst of arms.
    FconnectNodeTimer.setInterval(100);
    FconnectNodeTimer.setSingleShot(true);
    connect(&FconnectNodeTimer, &QTimer::timeout, &m_serverView, &ServerView::DeferredConnect);

    FClientSocket = std::make_unique<GateConnection>(m_globals, FServerInfo.Whitelist, *this, m_env.deployment,
                                                     m_env.gateConnectMs);
    m_retrieval = std::make_unique<CatalogueRetrieval>(FServerInfo, m_globals, *this, m_env.catalogue);
    m_accounts = std::make_unique<AccountPanel>(m_globals, *this, m_env.clock);
    m_statusLine.setClock(m_env.clock);
    m_accounts->setLauncherExit(m_env.quit);
    // The seen list lies beside the running launcher, wherever the game directory is.
    m_updateCatalogue = std::make_unique<UpdateCatalogue>(FServerInfo, m_env.seenListPath);
    // The controller listens to the monitor it switches on.
    connect(&m_kernelMonitor, &TDMKernelMonitor::OnKernelEvent, this,
            [this](TKernelEvent event, const QString &) { Print(mtError, KernelEventMessage(event)); });
}

TuClientApp::~TuClientApp()
{
    // The settings are saved before the gate connection is destroyed.
    WriteSettings(m_globals, m_env.settingsPath);
    FClientSocket.reset();
    FTimer.stop();
}

void TuClientApp::setControls(TMainForm *mainForm, const SkinControls &controls)
{
    FMainForm = mainForm;
    m_accounts->setControls(controls);
    m_serverView.setControls(controls);
    m_news.setControls(controls);
    m_statusLine.setControls(controls);
    m_actionButtons.setControls(controls);
}

void TuClientApp::Open()
{
    FTimer.start();
    m_accounts->ShowDefaultAccount();
}

void TuClientApp::startupTick()
{
    FTimer.stop();
    const StartupSequence::Outcome outcome =
        StartupSequence(*this, m_env, [this](StartupStep step) { Q_EMIT startupStepDone(step); }).Run();
    WriteLog(QStringLiteral("启动流程结束 %1").arg(int(outcome)));
    // Completed and Restarting both report true here. Only CatalogueFailed reports false.
    Q_EMIT startupFinished(outcome != StartupSequence::Outcome::CatalogueFailed);
}

void TuClientApp::StartGame()
{
    m_accounts->StartGame();
}

// The remembered accounts fill the skin's boxes, so they are read once the skin has its
// remember box.
RememberedAccounts *TuClientApp::rememberedAccounts()
{
    return m_accounts->HasRememberBox() ? m_accounts.get() : nullptr;
}

void TuClientApp::CloseLauncher()
{
    // Declining the question leaves everything running. When the gate is connected, it is closed
    // before the launcher is asked to quit.
    if (!m_messages.ask(m_globals.g_sAppTitle, QStringLiteral("关闭登陆器的同时客户端也将会被关闭，确定关闭吗？")))
        return;
    if (FClientSocket->FConnected)
        FClientSocket->Close();
    m_env.quit();
}

bool TuClientApp::accountPage(const char *what, bool withPromoter)
{
    // An empty verification address makes this return false, so each caller falls back to its
    // in-launcher form.
    const QString verify = FServerInfo.Modinfo.verifyUrl();
    if (verify.isEmpty()) {
        WriteLog(QStringLiteral("%1: no verification address").arg(QLatin1String(what)));
        return false;
    }
    const TExeInfo &info = m_globals.g_ExeInfo;
    // With verify "V", game id "g", appid 7 and promoter 5, the address becomes
    // "V?gameid=g&appid=7&promote_id=5". A promoter of 0 or less leaves the last part out.
    QString address = verify + QStringLiteral("?gameid=") + info.sGameId + QStringLiteral("&appid=") +
                      QString::number(info.appid);
    if (withPromoter && info.Promoter > 0)
        address += QStringLiteral("&promote_id=") + QString::number(info.Promoter);
    OpenURL(address);
    return true;
}

// Without the publisher's account pages, registration happens here by phone and the other
// two say where to go.
void TuClientApp::ShowRegister()
{
    if (!accountPage("ShowRegister", true))
        m_accounts->ShowPhoneRegister();
}

void TuClientApp::ShowChangePassword()
{
    if (!accountPage("ShowChangePassword", false))
        m_accounts->ShowChangePasswordHelp();
}

void TuClientApp::ShowGetBackPassword()
{
    if (!accountPage("ShowGetBackPassword", false))
        m_accounts->ShowGetBackPasswordHelp();
}

void TuClientApp::OpenURL(const QString &address)
{
    WriteLog(QStringLiteral("OpenURL %1").arg(address));
    m_urlOpener(QUrl::fromUserInput(address));
}

void TuClientApp::ShowGameSetting()
{
    TFrmSetting dialog(m_globals, FMainForm);
    CentreOverMainForm(&dialog);
    dialog.LoadConfig();
    // Only a result of 1 saves the settings and reapplies the network settings. Any other result
    // discards the dialog's changes.
    if (dialog.exec() == 1) {
        WriteSettings(m_globals, m_env.settingsPath);
        ApplyNetworkSettings(m_globals);
    }
}

void TuClientApp::RepairClient()
{
    RunClientPackage(true);
}

void TuClientApp::RunClientPackage(bool repair)
{
    // The appid, promoter and app key come from the data file's record, or from the globals when
    // there is none. Everything else comes from the server catalogue.
    const TExeInfo record = ReadRecord();
    PackageJob job;
    job.gameDir = ToNativePath(m_globals.g_sFenPath);
    job.FirstZip = FServerInfo.FirstZip;
    job.FirstVer = FServerInfo.FirstVer;
    job.FPathUrl = FServerInfo.FPathUrl;
    job.mainMirrors = FServerInfo.Modinfo.Mirrors;
    job.patchMirrors = FServerInfo.Mirrors;
    job.resVer = FServerInfo.Modinfo.Ver();
    job.appid = record.appid;
    job.Promoter = record.Promoter;
    job.sAppKey = record.sAppKey;
    TfrmUpgradeDownload window(job, FMainForm);
    CentreOverMainForm(&window);
    window.Open(repair);
    // Failures are printed as errors only after the window's Open has returned.
    for (const QString &failure : window.Failures())
        Print(mtError, failure);
}

void TuClientApp::ToggleResolutionList()
{
    m_serverView.ToggleResolutionList();
}

void TuClientApp::ShowPhoneRegister()
{
    m_accounts->ShowPhoneRegister();
}

void TuClientApp::Print(TMessageType type, const QString &message)
{
    m_statusLine.Print(type, message);
}

void TuClientApp::PrintEx(const TUpdateItem &, const QString &message)
{
    Print(mtNormal, message);
}

void TuClientApp::UpdateGameFiles(UpdateCatalogue *seen)
{
    UpdatePasses passes(*this, FServerInfo, m_globals, toolServices(), seen);
    passes.RegisterOnDemand(g_FileDownManager);
    // Each pass runs only when its list has files. The globals are marked ready here only when
    // both lists are empty.
    if (FServerInfo.SysFileCount() > 0)
        passes.UpdateSysFiles();
    if (FServerInfo.BgFileCount() > 0)
        passes.UpdateBgFiles();
    if (FServerInfo.SysFileCount() == 0 && FServerInfo.BgFileCount() == 0)
        m_globals.g_bFilesReady = true;
}

TExeInfo TuClientApp::ReadRecord()
{
    TExeInfo info;
    // A failed read returns a copy of the globals' exe info, so callers always get a record.
    if (!DataFile(m_env.dataFilePath).ReadRecord(info))
        return m_globals.g_ExeInfo;
    return info;
}

void TuClientApp::CreateGameSdk(int appid, const QString &appKey, int gameId, int promoter)
{
    g_GameSdk = std::make_unique<TZelGameSdk>(appid, appKey, gameId, promoter, m_env.deployment);
}

QString TuClientApp::PublicIp()
{
    // Without a created SDK, the public address is an empty string.
    return g_GameSdk ? g_GameSdk->GetIp() : QString();
}

void TuClientApp::ReadSettings()
{
    zel::ReadSettings(m_globals, rememberedAccounts(), m_env.settingsPath);
}

void TuClientApp::FillView()
{
    m_news.Navigate();
    m_serverView.FillServerView();
}

void TuClientApp::ArmConnectTimer()
{
    FconnectNodeTimer.start();
}

void TuClientApp::EnableActionButtons()
{
    m_actionButtons.Enable();
}

void TuClientApp::ShowMessage(const QString &caption, const QString &text, bool errorIcon)
{
    // What the player is told carries no secret, and the log should say why a step went no further.
    WriteLog(QStringLiteral("提示框 %1: %2").arg(caption, text));
    m_messages.inform(caption, text, errorIcon);
}

// The account forms the gate refers to are not part of this launcher; their replies only show
// their message.
void TuClientApp::CloseForm(GateForm) {}
void TuClientApp::EnableFormSubmit(GateForm) {}

void TuClientApp::ConnectServer(TServerItem *item)
{
    // A real server goes to the gate. Null means a group node, which re-enables the buttons and
    // asks for a server instead.
    if (item != nullptr) {
        FClientSocket->ConnectServer(item);
        return;
    }
    // A group node: the tree path with nothing to connect to.
    WriteLog(QStringLiteral("TreeMouseDown 2 "));
    EnableActionButtons();
    WriteLog(QStringLiteral("TreeMouseDown 3 "));
    WriteLog(QStringLiteral("TreeMouseDown 4 "));
    Print(mtWaringin, QStringLiteral("请选择服务器..."));
}

void TuClientApp::ConnectCombo(TServerItem *item)
{
    FClientSocket->ConnectCombo(item);
}

QWidget *TuClientApp::DialogParent()
{
    return FMainForm;
}

bool TuClientApp::Ask(const QString &caption, const QString &text)
{
    return m_messages.ask(caption, text);
}

void TuClientApp::CentreOverMainForm(QWidget *dialog) const
{
    if (!FMainForm || !dialog)
        return;
    // The dialog is centred on the main window's frame. A frame at left 100 with width 800 and a
    // dialog 400 wide gives x = 100 + 200 = 300.
    const QRect main = FMainForm->frameGeometry();
    dialog->move(main.left() + (main.width() - dialog->width()) / 2,
                 main.top() + (main.height() - dialog->height()) / 2);
}

} // namespace zel
