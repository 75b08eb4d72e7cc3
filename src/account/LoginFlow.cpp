/*
 * Drives the account login steps through the game SDK and the host. Each step sends a request,
 * judges the JSON reply with accepted or by its code, stores uid and token in the shared globals,
 * and reports through host messages. The phone-login flag is shared with the caller: SendPhoneCode
 * sets it and the next SendLogin consumes it. A login that offers sub-accounts stops at the
 * selection dialog, and GotoSecLogin completes it later. Each step catches ZelError and shows it
 * as a failure.
 */
#include "account/LoginFlow.h"

#include "account/AccountAnswer.h"
#include "account/DeviceId.h"
#include "account/TZelGameSdk.h"
#include "core/Log.h"
#include "core/StrToInt.h"
#include "core/ZelError.h"

namespace zel {

namespace {

const QString kHint = QStringLiteral("提示");
const QString kFailure = QStringLiteral("%1, 原因:%2");
const QString kNoConnection = QStringLiteral("连接服务器失败.");
const QString kNoToken = QStringLiteral("获取令牌错误！");
const QString kExists = QStringLiteral("存在");
const QString kSuccess = QStringLiteral("成功");

} // namespace

LoginFlow::LoginFlow(Globals &globals, LoginHost &host, bool &boLoginSucess, bool &FboPhoneLogin)
    : m_globals(globals), m_host(host), m_loginSucess(boLoginSucess), m_phoneLogin(FboPhoneLogin)
{}

// The checks run in a fixed order, and each shows its own message and returns nullopt: unparsable
// text, a msg containing the "exists" word, a msg without the success word, then a missing data
// object when needsData. Because the "exists" test comes first, a msg with both words is refused.
std::optional<AccountAnswer> LoginFlow::accepted(const QString &text, const QString &refusedPrefix,
                                                 const QString &otherCaption, bool needsData)
{
    const std::optional<AccountAnswer> answer = AccountAnswer::Parse(text);
    if (!answer) {
        m_host.ShowMessage(kHint, kNoConnection, true);
        return std::nullopt;
    }
    const QString msg = answer->msg();
    if (msg.contains(kExists)) {
        m_host.ShowMessage(kHint, refusedPrefix + msg, true);
        return std::nullopt;
    }
    if (!msg.contains(kSuccess)) {
        m_host.ShowMessage(otherCaption, msg, true);
        return std::nullopt;
    }
    if (needsData && !answer->hasData()) {
        m_host.ShowMessage(kHint, kNoToken, true);
        return std::nullopt;
    }
    return answer;
}

bool LoginFlow::SendLogin(const QString &sID, const QString &sPW)
{
    m_globals.g_sUserName = sID;
    WriteLog(QStringLiteral("登录游戏 %1 %2").arg(sID, QStringLiteral("******")));
    try {
        const QString device = GetDeviceId();
        TZelGameSdk *sdk = m_host.GameSdk();
        QString text;
        if (m_phoneLogin) {
            // The flag is cleared before the request, so one SMS code serves a single attempt. The
            // password text is sent as the numeric code, and non-numeric text sends 0.
            m_phoneLogin = false;
            if (sdk)
                text = sdk->User_PhoneLogin(sID, StrToInt(sPW).value_or(0));
        } else if (sdk) {
            text = sdk->User_login(sID, sPW, device);
        }
        // With no SDK or an empty reply, the step returns true and does nothing else.
        if (text.isEmpty())
            return true;
        const std::optional<AccountAnswer> answer = accepted(text, QStringLiteral("登录失败，"), kHint, true);
        if (!answer)
            return false;
        m_state.g_bSecLoginPending = true;
        m_globals.g_sUserId = answer->dataText("uid");
        m_globals.g_sToken = answer->dataText("token");

        // A missing age_status reads as 0 and so asks for verification. 3 refuses a minor, 2
        // continues below, and any other value just returns.
        switch (answer->dataInt("age_status")) {
        case 0: {
            m_host.ShowMessage(QStringLiteral("实名认证"),
                               QStringLiteral("实名认证，您的账号尚未实名认证,请点击确认后,进行实名认证"),
                               true);
            const QString verify = m_host.VerifyUrl();
            // Without a verification URL, the host's identification form opens instead. Otherwise
            // the page gets the game id and app id as query parameters.
            if (verify.isEmpty())
                m_host.ShowIdentification();
            else
                m_host.OpenURL(verify + QStringLiteral("?gameid=") + m_globals.g_ExeInfo.sGameId
                               + QStringLiteral("&appid=") + QString::number(m_globals.g_ExeInfo.appid));
            return true;
        }
        case 3:
            m_host.ShowMessage(QStringLiteral("实名认证"), QStringLiteral("您的账号为未成年人,不能登陆游戏"),
                               true);
            return true;
        case 2:
            break;
        default:
            return true;
        }

        if (answer->hasExt()) {
            m_state.g_sExtraParam = answer->extText("extra_param");
            m_state.g_sUserBirthday = answer->extText("user_birthday");
            m_state.g_sUserCertification = answer->extText("user_certification");
            m_state.g_sExtUid = answer->extText("uid");
            const QString name = answer->extText("username");
            if (!name.isEmpty())
                m_globals.g_sUserName = name;
            const std::optional<QList<SubAccount>> list = answer->smallList();
            if (list && !list->isEmpty()) {
                m_host.SelectSubAccount(*list);
                // If the dialog returns with the choice still pending (only GotoSecLogin clears
                // it), the parent uid is dropped from the globals.
                if (m_state.g_bSecLoginPending)
                    m_globals.g_sUserId.clear();
                // The sequence ends here: a login again would bring back the same answer and dialog.
                return true;
            }
        }
        // No sub-account to choose (no extension block, or one without a list or with an empty
        // one): the account itself plays.
        m_loginSucess = true;
        m_host.StartGame();
        return true;
    } catch (const ZelError &e) {
        m_host.ShowMessage(kHint, kFailure.arg(QStringLiteral("登陆失败"), e.message()), true);
        return false;
    }
}

bool LoginFlow::SendPhoneCode(int nType, const QString &PhoneNumber)
{
    WriteLog(QStringLiteral("发送手机短信 [%1]%2").arg(nType).arg(PhoneNumber));
    try {
        TZelGameSdk *sdk = m_host.GameSdk();
        // Without an SDK or reply this step returns false, unlike SendLogin.
        const QString text = sdk ? sdk->User_sendsms(PhoneNumber) : QString();
        if (text.isEmpty())
            return false;
        const std::optional<AccountAnswer> answer =
            accepted(text, QStringLiteral("获取短信失败，"), QStringLiteral("提示1"), false);
        if (!answer)
            return false;
        // Only type 5 arms phone login, and only when the host starts its countdown.
        if (nType == 5 && m_host.StartPhoneCountdown())
            m_phoneLogin = true;
        return true;
    } catch (const ZelError &e) {
        m_host.ShowMessage(kHint, kFailure.arg(QStringLiteral("登录失败"), e.message()), true);
        return false;
    }
}

bool LoginFlow::SendSecLogin(const QString &SecAccountId)
{
    if (SecAccountId.isEmpty())
        return false;
    WriteLog(QStringLiteral("子账号登录 %1").arg(SecAccountId));
    try {
        TZelGameSdk *sdk = m_host.GameSdk();
        const QString text =
            sdk ? sdk->User_SmallLogin(m_globals.g_sUserId, SecAccountId, m_globals.g_sToken) : QString();
        if (text.isEmpty())
            return false;
        const std::optional<AccountAnswer> answer = accepted(text, QStringLiteral("登录失败，"), kHint, true);
        if (!answer)
            return false;
        // The sub-account's uid and token replace the parent's in the globals.
        m_globals.g_sUserId = answer->dataText("uid");
        m_globals.g_sToken = answer->dataText("token");
        // Sub-accounts are offered only after an adult login.
        m_loginSucess = true;
        return true;
    } catch (const ZelError &e) {
        m_host.ShowMessage(kHint, kFailure.arg(QStringLiteral("登陆失败"), e.message()), true);
        return false;
    }
}

bool LoginFlow::GotoSecLogin(const QString &SecAccountId)
{
    if (!SendSecLogin(SecAccountId))
        return false;
    // The flag is cleared only after a successful sub-account login. On failure the choice stays
    // pending and the game does not start.
    m_state.g_bSecLoginPending = false;
    m_host.StartGame();
    return true;
}

LoginFlow::FormAfter LoginFlow::Identify(const QString &name, const QString &idNumber)
{
    try {
        TZelGameSdk *sdk = m_host.GameSdk();
        const QString text = sdk ? sdk->User_Identification(name, idNumber, m_globals.g_sToken) : QString();
        if (text.isEmpty())
            return FormAfter::KeepButtonDisabled;
        const std::optional<AccountAnswer> answer = AccountAnswer::Parse(text);
        if (!answer) {
            m_host.ShowMessage(kHint, kNoConnection, true);
            return FormAfter::KeepButtonDisabled;
        }
        // This step judges the reply by code, not by msg. Any code other than 200 (a missing one
        // reads as 0) shows the reason and re-enables the button so the user can correct the
        // input.
        if (answer->code() != 200) {
            m_host.ShowMessage(kHint, QStringLiteral("实名认证失败:") + answer->msg(), true);
            return FormAfter::EnableButton;
        }
        if (!answer->hasData())
            return FormAfter::KeepButtonDisabled;
        // Only 2 marks success and starts the game; 3 only informs. Every status, including a
        // missing one, closes the form.
        switch (answer->dataInt("age_status")) {
        case 2:
            m_host.ShowMessage(kHint, QStringLiteral("操作成功,当前实名认证为成年用户"), false);
            m_loginSucess = true;
            m_host.StartGame();
            break;
        case 3:
            m_host.ShowMessage(kHint, QStringLiteral("操作成功,当前实名认证为未成年用户"), true);
            break;
        default:
            break;
        }
        return FormAfter::Close;
    } catch (const ZelError &e) {
        m_host.ShowMessage(kHint, kFailure.arg(QStringLiteral("注册失败"), e.message()), true);
        return FormAfter::EnableButton;
    }
}

bool LoginFlow::PhoneRegister(const QString &phone, const QString &codeText)
{
    try {
        bool ok = false;
        // Text such as "12a4" throws here before any request and is shown as a registration
        // failure.
        const int code = codeText.toInt(&ok);
        if (!ok)
            throw ZelError(QStringLiteral("“%1”不是有效的整数").arg(codeText));
        TZelGameSdk *sdk = m_host.GameSdk();
        const QString text = sdk ? sdk->User_PhoneReg(phone, code, QString(), QString()) : QString();
        if (text.isEmpty())
            return false;
        const std::optional<AccountAnswer> answer = accepted(text, QStringLiteral("注册失败，"), kHint, true);
        if (!answer)
            return false;
        // The phone number stays the user name unless the extension supplies one; small_id is
        // stored as text.
        m_globals.g_sUserName = phone;
        if (answer->hasExt()) {
            m_state.g_sExtUid = answer->extText("uid");
            const QString name = answer->extText("username");
            if (!name.isEmpty())
                m_globals.g_sUserName = name;
            m_state.g_sSecAccountId = answer->extText("small_id");
        }
        m_host.ShowMessage(kHint, QStringLiteral("注册成功。"), false);
        return true;
    } catch (const ZelError &e) {
        m_host.ShowMessage(kHint, kFailure.arg(QStringLiteral("注册失败"), e.message()), true);
        return false;
    }
}

} // namespace zel
