#pragma once

#include "core/Globals.h"

#include <QList>
#include <QString>

#include <optional>

namespace zel {

class AccountAnswer;

class TZelGameSdk;

struct SubAccount {
    QString nickname;
    int small_id = 0;
};

// What the login asks of the window around it.
class LoginHost {
public:
    virtual ~LoginHost() = default;
    virtual void ShowMessage(const QString &caption, const QString &text, bool errorIcon) = 0;
    virtual void OpenURL(const QString &address) = 0;
    // The account client, null until the mod document named the game.
    virtual TZelGameSdk *GameSdk() = 0;
    // The mod document's real-name verification address; empty when it has none.
    virtual QString VerifyUrl() = 0;
    // Centres the identification dialog over the main window and shows it without waiting.
    virtual void ShowIdentification() = 0;
    // Shows the sub-account dialog modally over the main window; returns once it is gone.
    virtual void SelectSubAccount(const QList<SubAccount> &accounts) = 0;
    // The start button's action.
    virtual void StartGame() = 0;
    // Disables the SMS button and starts its 60 s countdown; false when the skin has none.
    virtual bool StartPhoneCountdown() = 0;
};

// The login state besides the globals the environment file reads.
struct LoginState {
    QString g_sExtUid;
    QString g_sExtraParam;
    QString g_sUserBirthday;
    QString g_sUserCertification;
    bool g_bSecLoginPending = false;
    QString g_sSecAccountId;
};

// Account and phone logins against the account API and what their answers lead to. The
// controller's two flags are shared with it: boLoginSucess lets the start action launch, and
// FboPhoneLogin makes the next login a phone login.
class LoginFlow {
public:
    LoginFlow(Globals &globals, LoginHost &host, bool &boLoginSucess, bool &FboPhoneLogin);

    // True when the attempt was handled (also without an answer or when real-name rules stopped
    // it); false after a failure was shown.
    bool SendLogin(const QString &sID, const QString &sPW);
    // nType 5 from the phone-login label, 1 from the phone registration; true when the service
    // confirmed the sending.
    bool SendPhoneCode(int nType, const QString &PhoneNumber);
    // Logs in as the chosen sub-account of the current login; true when the service accepted it.
    bool SendSecLogin(const QString &SecAccountId);
    // The sub-account dialog's choice: true when the sub-account login went through and the
    // start action ran (the dialog then closes).
    bool GotoSecLogin(const QString &SecAccountId);
    // The sub-account dialog is gone.
    void SubAccountDialogClosed() { m_state.g_bSecLoginPending = true; }

    enum class FormAfter { KeepButtonDisabled, EnableButton, Close };
    // The identification form's request (inputs already checked).
    FormAfter Identify(const QString &name, const QString &idNumber);
    // The phone registration form's request with the untrimmed texts of its edits (inputs
    // already checked); true when the form closes.
    bool PhoneRegister(const QString &phone, const QString &codeText);

    LoginState &state() { return m_state; }

private:
    // The answer of a request when it says it succeeded (with data where needed); otherwise the
    // player is shown why: no answer at all, an account that exists (after refusedPrefix), any
    // other refusal (under otherCaption) or a missing token.
    std::optional<AccountAnswer> accepted(const QString &text, const QString &refusedPrefix,
                                          const QString &otherCaption, bool needsData);

    Globals &m_globals;
    LoginHost &m_host;
    bool &m_loginSucess;
    bool &m_phoneLogin;
    LoginState m_state;
};

} // namespace zel
