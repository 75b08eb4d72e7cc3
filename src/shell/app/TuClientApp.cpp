#include "shell/app/TuClientApp.h"

#include "core/Log.h"
#include "platform/NativePath.h"
#include "shell/DataFile.h"
#include "shell/Settings.h"
#include "shell/app/AccountPanel.h"
#include "shell/app/MainWindow.h"
#include "shell/app/MessagePresenter.h"
#include "shell/app/StartupSequence.h"
#include "shell/ui/dialogs/TFrmSetting.h"
#include "shell/ui/SkinBuilder.h"
#include "shell/ui/controls/TuCombobox.h"
#include "shell/ui/controls/TuEdit.h"
#include "shell/ui/controls/TuImageButton.h"
#include "shell/ui/controls/TuPhoneBtn.h"
#include "shell/ui/controls/TuProgressBar.h"
#include "update/UpdateCatalogue.h"
#include "update/UpdatePasses.h"
#include "update/ui/TfrmUpgradeDownload.h"

#include <QDir>
#include <QFileInfo>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDeadlineTimer>

namespace zel {

TuClientApp::TuClientApp(Globals &globals, const Deployment &deployment, MessagePresenter &messages,
                         const QString &dataFilePath, Bounds bounds)
    : m_globals(globals),
      m_deployment(deployment),
      m_messages(messages),
      m_dataFilePath(dataFilePath),
      FServerInfo(deployment),
      m_serverView(globals, FServerInfo, *this)
{
    m_globals.g_LinkServerNode = TLinkServerNode{};
    m_globals.g_LinkServerNode.comBoxInfo = -1;
    FboPhoneLogin = false;
    zel::ReadSettings(m_globals, nullptr);
    TExeInfo info;
    if (DataFile(m_dataFilePath).LoadExeInfo(info, QCoreApplication::applicationFilePath()))
        m_globals.g_ExeInfo = info;
    m_globals.g_nServerId = 0;
    FAtCheckVer = true;

    FTimer.setInterval(10);
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TuClientApp::startupTick);
    FMiniTimer.setInterval(1000);
    connect(&FMiniTimer, &QTimer::timeout, this, &TuClientApp::miniTick);
    FconnectNodeTimer.setInterval(100);
    FconnectNodeTimer.setSingleShot(true);
    connect(&FconnectNodeTimer, &QTimer::timeout, &m_serverView, &ServerView::DeferredConnect);

    FClientSocket = std::make_unique<GateConnection>(m_globals, FServerInfo.Whitelist, *this, m_deployment,
                                                     bounds.gateConnectMs);
    m_retrieval = std::make_unique<CatalogueRetrieval>(FServerInfo, m_globals, *this, bounds.catalogue);
    m_accounts = std::make_unique<AccountPanel>(*this);
    // The seen list lies beside the running launcher, wherever the game directory is.
    m_updateCatalogue = std::make_unique<UpdateCatalogue>(
        FServerInfo, QFileInfo(QCoreApplication::applicationFilePath()).absoluteDir().filePath(QStringLiteral("DirMd5.txt")));
    // The controller listens to the monitor it switches on.
    connect(&m_kernelMonitor, &TDMKernelMonitor::OnKernelEvent, this,
            [this](TKernelEvent event, const QString &) { Print(mtError, KernelEventMessage(event)); });
}

TuClientApp::~TuClientApp()
{
    WriteSettings(m_globals);
    FClientSocket.reset();
    FTimer.stop();
    FMiniTimer.stop();
}

void TuClientApp::setComponents(TMainForm *mainForm, const QList<QWidget *> &components)
{
    FMainForm = mainForm;
    m_serverView.setComponents(components);
    m_statusLine.setComponents(components);
}

void TuClientApp::Open()
{
    FTimer.start();
    if (EditID && !m_globals.g_sDefaultAccount.isEmpty()) {
        EditID->SetHelpText(QString());
        EditID->setText(m_globals.g_sDefaultAccount);
    }
}

void TuClientApp::startupTick()
{
    FTimer.stop();
    const StartupSequence::Outcome outcome =
        StartupSequence(*this, QCoreApplication::applicationFilePath(), m_dataFilePath).Run();
    WriteLog(QStringLiteral("启动流程结束 %1").arg(int(outcome)));
    Q_EMIT startupFinished(outcome != StartupSequence::Outcome::CatalogueFailed);
}

quint32 TuClientApp::TickCount()
{
    return quint32(QDeadlineTimer::current().deadline());
}

void TuClientApp::startSmsCountdown()
{
    PhoneTickCount = TickCount() + 60000;
    FMiniTimer.start();
}

void TuClientApp::miniTick()
{
    const quint32 now = TickCount();
    if (PhoneBtn)
        PhoneBtn->setText(QString::number((PhoneTickCount - now) / 1000) + QStringLiteral("秒后"));
    if (now > PhoneTickCount) {
        FMiniTimer.stop();
        if (PhoneBtn) {
            PhoneBtn->setEnabled(true);
            PhoneBtn->setText(SkinHint(PhoneBtn));
        }
    }
}

void TuClientApp::StartGame()
{
    m_accounts->StartGame();
}

// The remembered accounts fill the skin's boxes, so they are read once the skin has its
// remember box.
RememberedAccounts *TuClientApp::rememberedAccounts()
{
    return check1.isNull() ? nullptr : m_accounts.get();
}

void TuClientApp::CloseLauncher()
{
    if (!m_messages.ask(m_globals.g_sAppTitle, QStringLiteral("关闭登陆器的同时客户端也将会被关闭，确定关闭吗？")))
        return;
    if (FClientSocket->FConnected)
        FClientSocket->Close();
    QCoreApplication::quit();
}

bool TuClientApp::accountPage(const char *what, bool withPromoter)
{
    const QString verify = FServerInfo.Modinfo.verifyUrl();
    if (verify.isEmpty()) {
        WriteLog(QStringLiteral("%1: no verification address").arg(QLatin1String(what)));
        return false;
    }
    const TExeInfo &info = m_globals.g_ExeInfo;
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
    if (dialog.exec() == 1)
        WriteSettings(m_globals);
}

void TuClientApp::RepairClient()
{
    RunClientPackage(true);
}

void TuClientApp::RunClientPackage(bool repair)
{
    const TExeInfo record = ReadRecord();
    PackageJob job;
    job.gameDir = ToNativePath(m_globals.g_sFenPath);
    job.FirstZip = FServerInfo.FirstZip;
    job.FirstVer = FServerInfo.FirstVer;
    job.FPathUrl = FServerInfo.FPathUrl;
    job.resVer = FServerInfo.Modinfo.Ver();
    job.appid = record.appid;
    job.Promoter = record.Promoter;
    job.sAppKey = record.sAppKey;
    TfrmUpgradeDownload window(job, FMainForm);
    CentreOverMainForm(&window);
    window.Open(repair);
    for (const QString &failure : window.Failures())
        Print(mtError, failure);
}

void TuClientApp::ToggleResolutionList()
{
    if (!ResolutionCombobox)
        return;
    if (ResolutionCombobox->view()->isVisible())
        ResolutionCombobox->hidePopup();
    else
        ResolutionCombobox->showPopup();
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

void TuClientApp::ResetAllProgress(qint64 maximum)
{
    eachControl<TuAllProgressBar>([&](TuAllProgressBar *bar) {
        bar->setRange(0, int(std::min<qint64>(maximum, std::numeric_limits<int>::max())));
        bar->setValue(0);
    });
}

void TuClientApp::UpdateGameFiles(UpdateCatalogue *seen)
{
    UpdatePasses passes(*this, FServerInfo, m_globals,
                        ToolServices{m_deployment.netDisk360Api, m_deployment.albumService}, seen);
    passes.RegisterOnDemand(g_FileDownManager);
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
    if (!DataFile(m_dataFilePath).ReadRecord(info))
        return m_globals.g_ExeInfo;
    return info;
}

void TuClientApp::CreateGameSdk(int appid, const QString &appKey, int gameId, int promoter)
{
    g_GameSdk = std::make_unique<TZelGameSdk>(appid, appKey, gameId, promoter, m_deployment);
}

QString TuClientApp::PublicIp()
{
    return g_GameSdk ? g_GameSdk->GetIp() : QString();
}

void TuClientApp::ReadSettings()
{
    zel::ReadSettings(m_globals, rememberedAccounts());
}

void TuClientApp::FillView()
{
    m_serverView.FillServerView();
}

void TuClientApp::ArmConnectTimer()
{
    FconnectNodeTimer.start();
}

template <typename T> void TuClientApp::eachControl(const std::function<void(T *)> &f)
{
    if (!FMainForm)
        return;
    for (QWidget *w : FMainForm->components())
        if (auto *control = qobject_cast<T *>(w))
            f(control);
}

void TuClientApp::EnableActionButtons()
{
    eachControl<QWidget>([](QWidget *w) {
        if (qobject_cast<TuStartBtton *>(w) || qobject_cast<TuGetBackPassButton *>(w) ||
            qobject_cast<TuRegisterButton *>(w) || qobject_cast<TuChangePassButton *>(w))
            w->setEnabled(true);
    });
}

void TuClientApp::ShowMessage(const QString &caption, const QString &text, bool errorIcon)
{
    m_messages.inform(caption, text, errorIcon);
}

// The account forms the gate refers to are not part of this launcher; their replies only show
// their message.
void TuClientApp::CloseForm(GateForm) {}
void TuClientApp::EnableFormSubmit(GateForm) {}

void TuClientApp::ConnectServer(TServerItem *item)
{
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

void TuClientApp::CentreOverMainForm(QWidget *dialog) const
{
    if (!FMainForm || !dialog)
        return;
    const QRect main = FMainForm->frameGeometry();
    dialog->move(main.left() + (main.width() - dialog->width()) / 2,
                 main.top() + (main.height() - dialog->height()) / 2);
}

} // namespace zel
