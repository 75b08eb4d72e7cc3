#pragma once

#include "account/LoginFlow.h"
#include "account/RememberedAccountsStore.h"
#include "catalogue/TServerInfo.h"
#include "core/Countdown.h"
#include "launch/GameStart.h"
#include "shell/Settings.h"
#include "shell/app/SkinControls.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace zel {

class TuCombobox;
class TuEdit;
class TuMemoryPwCheckBox;
class TuPhoneBtn;
class TFrmIdentification;
class TFrmPhoneRegAccount;

// What the account area asks of the window around it.
class AccountPanelHost {
public:
    virtual ~AccountPanelHost() = default;
    // The window the account dialogs belong to, and their place over it.
    virtual QWidget *DialogParent() = 0;
    virtual void CentreOverMainForm(QWidget *dialog) const = 0;
    virtual bool Ask(const QString &caption, const QString &text) = 0;
    virtual void ShowMessage(const QString &caption, const QString &text, bool errorIcon) = 0;
    virtual void OpenURL(const QString &address) = 0;
    virtual void Print(TMessageType type, const QString &message) = 0;
    virtual TZelGameSdk *GameSdk() = 0;
    virtual TServerInfo &Servers() = 0;
    // The server lists again, after the player's remembered server changed.
    virtual void FillView() = 0;
    virtual void ArmConnectTimer() = 0;
};

// The account area of the main window: the account and password boxes, the remembered
// accounts, the SMS button and its countdown, the account dialogs and the start action behind
// them, with the login state.
class AccountPanel : public QObject, public LoginHost, public GameStartHost, public RememberedAccounts {
    Q_OBJECT
public:
    // clock: what the SMS countdown reads.
    AccountPanel(Globals &globals, AccountPanelHost &host, Countdown::Clock clock = Countdown::steadyClock());
    ~AccountPanel() override;

    // Takes the skin's account boxes, password box, remember box, SMS and clear buttons and
    // wires them.
    void setControls(const SkinControls &controls);
    // The account the settings remember, in the account box.
    void ShowDefaultAccount();
    bool HasRememberBox() const { return !m_remember.isNull(); }
    // The countdown switched by the start-up: on, a count that is not under way gives the SMS
    // button back at its next tick.
    void SwitchCountdown(bool on);
    Countdown &countdown() { return m_countdown; }

    void ShowPhoneRegister();
    void ShowChangePasswordHelp();
    void ShowGetBackPasswordHelp();
    void PhoneLbMouseDown();
    // picked: chosen from the list rather than typed.
    void CombboxChange(bool picked);
    void CombboxOnEnter();
    void CombboxOnExit();
    void imageOnclink();

    // The running client replaces the launcher; tests watch instead of quitting.
    void setLauncherExit(std::function<void()> exit) { m_exit = std::move(exit); }
    LoginFlow &login() { return m_login; }
    RememberedAccountsStore &store() { return m_store; }
    QPointer<TFrmPhoneRegAccount> phoneRegister() const { return m_phoneRegister; }
    QPointer<TFrmIdentification> identification() const { return m_identification; }
    // The next login is a phone login; a login succeeded and the start action may launch.
    bool phoneLogin() const { return m_phoneLogin; }
    bool loggedIn() const { return m_loginSucess; }
    // The controls the area took from the skin.
    TuEdit *accountEdit() const;
    TuEdit *passwordEdit() const;
    TuCombobox *accountBox() const;
    TuMemoryPwCheckBox *rememberBox() const;
    TuPhoneBtn *phoneButton() const;

    // RememberedAccounts
    QString GetRememberedServerId() override;
    void LoadRememberedAccounts() override;

    // LoginHost and GameStartHost
    void ShowMessage(const QString &caption, const QString &text, bool errorIcon) override;
    void OpenURL(const QString &address) override;
    TZelGameSdk *GameSdk() override;
    QString VerifyUrl() override;
    void ShowIdentification() override;
    void SelectSubAccount(const QList<SubAccount> &accounts) override;
    void StartGame() override;
    bool StartPhoneCountdown() override;
    void Print(TMessageType type, const QString &message) override;
    QString AccountText() override;
    QString PasswordText() override;
    bool SendLogin(const QString &account, const QString &password) override;
    void SavePW(const QString &account, const QString &password) override;
    int MaxClient() override;
    ResourceValues Resources() override;
    void ExitLauncher() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setPlaceholder(TuCombobox *box);
    void fillAccountBoxes(const QList<AccountRecord> &records);

    Globals &m_globals;
    AccountPanelHost &m_host;
    bool m_loginSucess = false;
    bool m_phoneLogin = false;
    QPointer<TuEdit> m_accountEdit, m_passwordEdit;
    QPointer<TuCombobox> m_accountBox;
    QList<QPointer<TuCombobox>> m_accountBoxes;
    QPointer<TuMemoryPwCheckBox> m_remember;
    QList<QPointer<TuMemoryPwCheckBox>> m_rememberBoxes;
    QPointer<TuPhoneBtn> m_phoneButton;
    Countdown m_countdown;
    RememberedAccountsStore m_store;
    LoginFlow m_login;
    GameStart m_start;
    bool m_starting = false;
    QPointer<TFrmPhoneRegAccount> m_phoneRegister;
    QPointer<TFrmIdentification> m_identification;
    std::function<void()> m_exit;
};

} // namespace zel
