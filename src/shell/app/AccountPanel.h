#pragma once

#include "account/LoginFlow.h"
#include "account/RememberedAccountsStore.h"
#include "launch/GameStart.h"
#include "shell/Settings.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace zel {

class TuClientApp;
class TuCombobox;
class TuPhoneBtn;
class TFrmIdentification;
class TFrmPhoneRegAccount;

// The account area of the main window: the account and password boxes, the remembered
// accounts, the SMS button, the account dialogs and the start action behind them.
class AccountPanel : public QObject, public LoginHost, public GameStartHost, public RememberedAccounts {
    Q_OBJECT
public:
    explicit AccountPanel(TuClientApp &app);
    ~AccountPanel() override;

    void wireAccountBox(TuCombobox *box);
    void wirePhoneButton(TuPhoneBtn *button);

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

    TuClientApp &m_app;
    RememberedAccountsStore m_store;
    LoginFlow m_login;
    GameStart m_start;
    bool m_starting = false;
    QPointer<TFrmPhoneRegAccount> m_phoneRegister;
    QPointer<TFrmIdentification> m_identification;
    std::function<void()> m_exit;
};

} // namespace zel
