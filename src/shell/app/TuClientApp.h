#pragma once

#include "account/TZelGameSdk.h"
#include "catalogue/CatalogueRetrieval.h"
#include "catalogue/TServerInfo.h"
#include "core/Globals.h"
#include "gate/GateConnection.h"
#include "shell/TDMKernelMonitor.h"
#include "shell/IuApplication.h"
#include "shell/app/AccountPanel.h"
#include "shell/app/ActionButtons.h"
#include "shell/app/LauncherEnvironment.h"
#include "shell/app/NewsLinks.h"
#include "shell/app/ServerView.h"
#include "shell/app/StartupSequence.h"
#include "shell/app/StatusLine.h"
#include "update/TFileDownManager.h"
#include "update/TUpdateTool.h"
#include "update/UpdateHost.h"

#include <QDesktopServices>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace zel {

class MessagePresenter;
class TMainForm;
class UpdateCatalogue;

// The launcher's controller: owns the process values, the catalogue, the gate connection and
// the timers, and the areas of the main window (accounts, servers, news, status line, action
// buttons), each holding its own controls. It answers the skin's buttons and forwards the
// subsystems' calls back into the window to the area they concern.
class TuClientApp : public QObject,
                    public IuApplication,
                    public CatalogueHost,
                    public GateHost,
                    public ServerViewHost,
                    public UpdateHost,
                    public AccountPanelHost {
    Q_OBJECT
public:
    TuClientApp(Globals &globals, LauncherEnvironment environment, MessagePresenter &messages);
    ~TuClientApp() override;

    // The skinned window and its controls, handed over while its skin is wired: each area
    // takes its own.
    void setControls(TMainForm *mainForm, const SkinControls &controls);
    // Called once the skinned window is built: starts the start-up timer.
    void Open();

    // IuApplication
    void StartGame() override;
    void CloseLauncher() override;
    void ShowRegister() override;
    void ShowChangePassword() override;
    void ShowGetBackPassword() override;
    void OpenURL(const QString &address) override;
    void ShowGameSetting() override;
    void RepairClient() override;
    void ToggleResolutionList() override;
    void ShowPhoneRegister() override;

    // CatalogueHost and GateHost
    void Print(TMessageType type, const QString &message) override;
    TExeInfo ReadRecord() override;
    void CreateGameSdk(int appid, const QString &appKey, int gameId, int promoter) override;
    QString PublicIp() override;
    void ReadSettings() override;
    void FillView() override;
    void ArmConnectTimer() override;
    void EnableActionButtons() override;
    void ShowMessage(const QString &caption, const QString &text, bool errorIcon) override;
    void CloseForm(GateForm form) override;
    void EnableFormSubmit(GateForm form) override;

    // ServerViewHost
    bool AtCheckVer() const override { return FAtCheckVer; }
    bool HasRememberBox() const override { return m_accounts->HasRememberBox(); }
    void ConnectServer(TServerItem *item) override;
    void ConnectCombo(TServerItem *item) override;

    // UpdateHost
    void PrintEx(const TUpdateItem &item, const QString &message) override;
    void ResetAllProgress(qint64 maximum) override { m_statusLine.ResetAllProgress(maximum); }
    void OnFileBegin() override { m_statusLine.OnFileBegin(); }
    void OnProgress(qint64 total, qint64 position) override { m_statusLine.OnProgress(total, position); }
    void OnFileEnd() override { m_statusLine.OnFileEnd(); }
    void OnBeginUpdateItem(qint64 total) override { m_statusLine.OnBeginUpdateItem(total); }
    void OnEndUpdateItem() override { m_statusLine.OnEndUpdateItem(); }

    // AccountPanelHost
    QWidget *DialogParent() override;
    void CentreOverMainForm(QWidget *dialog) const override;
    bool Ask(const QString &caption, const QString &text) override;
    TZelGameSdk *GameSdk() override { return g_GameSdk.get(); }
    TServerInfo &Servers() override { return FServerInfo; }

    // Once the launcher and its data file are current: the on-demand files registered, then the
    // system and background passes where the catalogue has such items. seen records the items
    // that became current.
    void UpdateGameFiles(UpdateCatalogue *seen);
    // The client package window, modal: the main package when the client is missing (or always,
    // for a repair) and the patch when the catalogue offers a newer one.
    void RunClientPackage(bool repair);
    TFileDownManager g_FileDownManager;

    // The start-up checks are over: the server tree takes selections, the combo path connects.
    void EndCheckVer() { FAtCheckVer = false; }
    // The timer the start-up switches by the catalogue's mini client flag.
    void SwitchMiniTimer(bool on) { m_accounts->SwitchCountdown(on); }

    // Where addresses are opened; tests record them instead of starting a browser.
    void setUrlOpener(std::function<void(const QUrl &)> opener) { m_urlOpener = std::move(opener); }

    const LauncherEnvironment &environment() const { return m_env; }
    Globals &globals() { return m_globals; }
    TServerInfo &serverInfo() { return FServerInfo; }
    GateConnection &gate() { return *FClientSocket; }
    ServerView &serverView() { return m_serverView; }
    NewsLinks &news() { return m_news; }
    StatusLine &statusLine() { return m_statusLine; }
    MessagePresenter &messages() { return m_messages; }
    AccountPanel &accounts() { return *m_accounts; }
    CatalogueRetrieval &retrieval() { return *m_retrieval; }
    UpdateCatalogue *updateCatalogue() { return m_updateCatalogue.get(); }
    TDMKernelMonitor &kernelMonitor() { return m_kernelMonitor; }
    ToolServices toolServices() const
    {
        ToolServices services;
        services.netDisk360Api = m_env.deployment.netDisk360Api;
        services.albumService = m_env.deployment.albumService;
        services.mirrors = FServerInfo.Mirrors;
        return services;
    }

Q_SIGNALS:
    // One step of the start-up sequence is behind it.
    void startupStepDone(zel::StartupStep step);
    // The start-up sequence has reached its end (the catalogue loaded or given up).
    void startupFinished(bool catalogueLoaded);

private:
    void startupTick();
    // False when the mod document has no verification address.
    bool accountPage(const char *what, bool withPromoter);
    RememberedAccounts *rememberedAccounts();

    Globals &m_globals;
    const LauncherEnvironment m_env;
    MessagePresenter &m_messages;
    bool FAtCheckVer = true;
    QPointer<TMainForm> FMainForm;
    TServerInfo FServerInfo;
    std::unique_ptr<GateConnection> FClientSocket;
    std::unique_ptr<CatalogueRetrieval> m_retrieval;
    std::unique_ptr<TZelGameSdk> g_GameSdk;
    std::unique_ptr<AccountPanel> m_accounts;
    std::unique_ptr<UpdateCatalogue> m_updateCatalogue;
    TDMKernelMonitor m_kernelMonitor;
    ServerView m_serverView;
    NewsLinks m_news;
    StatusLine m_statusLine;
    ActionButtons m_actionButtons;
    QTimer FTimer;            // the start-up sequence, once
    QTimer FconnectNodeTimer; // the deferred connection after the server list, once
    std::function<void(const QUrl &)> m_urlOpener = [](const QUrl &url) { QDesktopServices::openUrl(url); };
};

} // namespace zel
