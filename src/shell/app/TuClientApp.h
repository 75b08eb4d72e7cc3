#pragma once

#include "account/TZelGameSdk.h"
#include "catalogue/CatalogueRetrieval.h"
#include "catalogue/TServerInfo.h"
#include "core/Deployment.h"
#include "core/Globals.h"
#include "gate/GateConnection.h"
#include "shell/TDMKernelMonitor.h"
#include "shell/app/ServerView.h"
#include "shell/app/StatusLine.h"
#include "shell/IuApplication.h"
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
class TuTreeView;
class TuWebBrowser;
class TuEdit;
class TuResolutionCombobox;
class TuXnCombobox;
class TuMemoryPwCheckBox;
class TuCombobox;
class UpdateCatalogue;
class TuDwonDropButton;
class TuPhoneBtn;
class AccountPanel;
class RememberedAccounts;

// The launcher's controller: owns the process values, the catalogue, the gate connection and
// the timers, answers the skin's buttons and hosts the subsystems' calls back into the window.
class TuClientApp : public QObject,
                    public IuApplication,
                    public CatalogueHost,
                    public GateHost,
                    public ServerViewHost,
                    public UpdateHost {
    Q_OBJECT
public:
    struct Bounds {
        int gateConnectMs = 10000;
        CatalogueBounds catalogue;
    };

    // dataFilePath: the launcher's data file (the record is read again where the launcher asks).
    TuClientApp(Globals &globals, const Deployment &deployment, MessagePresenter &messages,
                const QString &dataFilePath, Bounds bounds);
    ~TuClientApp() override;

    // The skinned window's controls in component order, handed over while its skin is wired.
    void setComponents(TMainForm *mainForm, const QList<QWidget *> &components);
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
    bool HasRememberBox() const override { return !check1.isNull(); }
    void ConnectServer(TServerItem *item) override;
    void ConnectCombo(TServerItem *item) override;

    // UpdateHost
    void PrintEx(const TUpdateItem &item, const QString &message) override;
    void ResetAllProgress(qint64 maximum) override;
    void OnFileBegin() override { m_statusLine.OnFileBegin(); }
    void OnProgress(qint64 total, qint64 position) override { m_statusLine.OnProgress(total, position); }
    void OnFileEnd() override { m_statusLine.OnFileEnd(); }
    void OnBeginUpdateItem(qint64 total) override { m_statusLine.OnBeginUpdateItem(total); }
    void OnEndUpdateItem() override { m_statusLine.OnEndUpdateItem(); }

    // Once the launcher and its data file are current: the on-demand files registered, then the
    // system and background passes where the catalogue has such items. seen records the items
    // that became current.
    void UpdateGameFiles(UpdateCatalogue *seen);
    // The client package window, modal: the main package when the client is missing (or always,
    // for a repair) and the patch when the catalogue offers a newer one.
    void RunClientPackage(bool repair);
    TFileDownManager g_FileDownManager;

    // The SMS countdown: the button shows the seconds left until PhoneTickCount.
    void startSmsCountdown();
    static quint32 TickCount();
    // Places a dialog over the middle of the main window.
    void CentreOverMainForm(QWidget *dialog) const;

    // Where addresses are opened; tests record them instead of starting a browser.
    void setUrlOpener(std::function<void(const QUrl &)> opener) { m_urlOpener = std::move(opener); }

    Globals &globals() { return m_globals; }
    TServerInfo &serverInfo() { return FServerInfo; }
    GateConnection &gate() { return *FClientSocket; }
    ServerView &serverView() { return m_serverView; }
    StatusLine &statusLine() { return m_statusLine; }
    TZelGameSdk *gameSdk() { return g_GameSdk.get(); }
    MessagePresenter &messages() { return m_messages; }
    AccountPanel &accounts() { return *m_accounts; }
    CatalogueRetrieval &retrieval() { return *m_retrieval; }
    UpdateCatalogue *updateCatalogue() { return m_updateCatalogue.get(); }
    TDMKernelMonitor &kernelMonitor() { return m_kernelMonitor; }
    ToolServices toolServices() const { return {m_deployment.netDisk360Api, m_deployment.albumService}; }

    // Fields the window and the later subsystems read.
    bool FAtCheckVer = true;
    bool FboPhoneLogin = false;
    bool boLoginSucess = false;
    quint32 PhoneTickCount = 0;
    QString sHomePage, sPayPage, sContactPage;
    QPointer<TMainForm> FMainForm;
    QPointer<TuTreeView> TreeView;
    QPointer<TuWebBrowser> WebBrowser;
    QPointer<TuEdit> EditID, EditPW;
    QPointer<TuResolutionCombobox> ResolutionCombobox;
    QPointer<TuXnCombobox> XnComboBox;
    QPointer<TuMemoryPwCheckBox> check1;
    QPointer<TuCombobox> UserNameCombobox;
    QPointer<TuDwonDropButton> ClearUers;
    QPointer<TuPhoneBtn> PhoneBtn;

    QTimer FTimer;            // the start-up sequence, once
    QTimer FMiniTimer;        // the SMS countdown, every second
    QTimer FconnectNodeTimer; // the deferred connection after the server list, once

Q_SIGNALS:
    // The start-up sequence has reached its end (the catalogue loaded or given up).
    void startupFinished(bool catalogueLoaded);

private:
    void startupTick();
    void miniTick();
    // False when the mod document has no verification address.
    bool accountPage(const char *what, bool withPromoter);
    RememberedAccounts *rememberedAccounts();
    template <typename T> void eachControl(const std::function<void(T *)> &f);

    Globals &m_globals;
    const Deployment &m_deployment;
    MessagePresenter &m_messages;
    QString m_dataFilePath;
    TServerInfo FServerInfo;
    std::unique_ptr<GateConnection> FClientSocket;
    std::unique_ptr<CatalogueRetrieval> m_retrieval;
    std::unique_ptr<TZelGameSdk> g_GameSdk;
    std::unique_ptr<AccountPanel> m_accounts;
    std::unique_ptr<UpdateCatalogue> m_updateCatalogue;
    TDMKernelMonitor m_kernelMonitor;
    ServerView m_serverView;
    StatusLine m_statusLine;
    std::function<void(const QUrl &)> m_urlOpener = [](const QUrl &url) { QDesktopServices::openUrl(url); };
};

} // namespace zel
