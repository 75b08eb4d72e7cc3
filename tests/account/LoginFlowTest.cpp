/*
 * Drives LoginFlow end to end, against either a spawned publisher process or a scripted
 * MiniHttpServer, while FakeHost records each UI call the flow makes instead of showing anything.
 * LoginFlowFixture sends all log output to a temporary file. On teardown it fails the test if that
 * file contains the app key, the shared password, the stored token or any SMS code collected in
 * secrets. LoginAgainstPublisher points the SDK at a publisher built from publisherConfig and
 * fetches SMS codes from its admin endpoint. LoginFlowFixture is used alone with a MiniHttpServer
 * to feed malformed answers. The flow, host and globals live for the whole test, so each looped
 * case first resets whatever it checks.
 */
#include "account/LoginFlow.h"
#include "account/AccountInput.h"
#include "account/TZelGameSdk.h"
#include "core/Log.h"

#include "support/MiniHttpServer.h"
#include "support/PublisherProcess.h"
#include "support/QtPrinters.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zel;
using json = nlohmann::json;

namespace {

// Must match the appKey in publisherConfig, because the publisher and the SDK both use it;
// TearDown also searches the log for it.
const char kAppKey[] = "login-test-app-key";

// All five accounts share one password and differ in age_status, so AccountStatesAndFailures can
// reach each outcome. Only veteran has an ext block, and its two small_list entries feed the
// sub-account dialog. newbie's phone lets PhoneLoginWithAnSmsCode log in as uid 10003.
json publisherConfig()
{
    return json::parse(R"({
      "appKey": "login-test-app-key",
      "accounts": [
        {"username": "demo", "password": "demo123", "uid": "10001", "age_status": 2},
        {"username": "minor", "password": "demo123", "uid": "10002", "age_status": 3},
        {"username": "newbie", "password": "demo123", "uid": "10003", "age_status": 0, "phone": "13800138000"},
        {"username": "pending", "password": "demo123", "uid": "10005", "age_status": 1},
        {"username": "veteran", "password": "demo123", "uid": "10004", "age_status": 2,
         "ext": {"uid": "10004", "username": "老兵", "extra_param": "", "user_birthday": "1990-01-01",
                 "user_certification": "1",
                 "small_list": [{"small_id": 40041, "nickname": "战士小号"}, {"small_id": 40042, "nickname": "法师小号"}]}}
      ],
      "gates": []
    })");
}

// Blocks on a local QEventLoop until the reply finishes, so it needs a thread that can run Qt
// events; it returns whatever body arrived.
QByteArray httpGet(const QString &url)
{
    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

struct FakeHost : LoginHost {
    TZelGameSdk *sdk = nullptr;
    QString verifyUrl;
    bool hasPhoneButton = true;
    // Must be set before any login can reach SelectSubAccount, which calls back into the flow;
    // SetUp does this.
    LoginFlow *flow = nullptr;
    // What the player picks in the sub-account dialog; empty closes it without a pick.
    QString pick;

    QStringList messages;
    QStringList opened;
    // One entry per sub-account dialog shown, holding the accounts it offered.
    QList<QList<SubAccount>> dialogs;
    int identificationShown = 0;
    int starts = 0;
    int countdowns = 0;

    // Records "caption|text" and appends "|info" when errorIcon is false, so one string comparison
    // checks caption, text and icon together.
    void ShowMessage(const QString &caption, const QString &text, bool errorIcon) override
    {
        messages << caption + u'|' + text + (errorIcon ? QString() : QStringLiteral("|info"));
    }
    void OpenURL(const QString &address) override { opened << address; }
    TZelGameSdk *GameSdk() override { return sdk; }
    QString VerifyUrl() override { return verifyUrl; }
    void ShowIdentification() override { ++identificationShown; }
    // Simulates the dialog inside the flow's own call. A non-empty pick reaches GotoSecLogin
    // first, then SubAccountDialogClosed runs in every case, mirroring a dialog that closes after
    // its choice.
    void SelectSubAccount(const QList<SubAccount> &accounts) override
    {
        dialogs << accounts;
        if (!pick.isEmpty())
            flow->GotoSecLogin(pick);
        flow->SubAccountDialogClosed();
    }
    void StartGame() override { ++starts; }
    // countdowns grows only when the skin has the button. Returning false tells the flow that no
    // countdown started, and PhoneLoginWithAnSmsCode shows phoneLogin then stays false.
    bool StartPhoneCountdown() override
    {
        countdowns += hasPhoneButton;
        return hasPhoneButton;
    }
};

// Everything the launcher logs goes to a file that is searched for secrets at the end.
class LoginFlowFixture : public ::testing::Test {
protected:
    // The sink goes in before anything can log. appid 1001 and sGameId g7 reappear as
    // "gameid=g7&appid=1001" in the expected verify URL.
    void SetUp() override
    {
        sink = FileLogSink::open(logDir.filePath(QStringLiteral("zellogin.log")));
        SetLogSink(sink);
        globals.g_ExeInfo.appid = 1001;
        globals.g_ExeInfo.sGameId = QStringLiteral("g7");
        host.flow = &flow;
    }
    // The sink is detached and released before the file is read, so nothing more is written during
    // the check.
    void TearDown() override
    {
        SetLogSink(nullptr);
        sink.reset();
        QFile log(logDir.filePath(QStringLiteral("zellogin.log")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        // An empty log would make the secret search prove nothing.
        EXPECT_FALSE(text.isEmpty());
        // g_sToken is read here, so it is whatever the last login stored. Empty entries are
        // skipped below because every byte array contains the empty one.
        secrets << kAppKey << "demo123" << globals.g_sToken.toUtf8();
        for (const QByteArray &secret : std::as_const(secrets))
            if (!secret.isEmpty()) {
                EXPECT_FALSE(text.contains(secret)) << "the log carries " << secret.toStdString();
            }
    }
    // accountApi gets a trailing slash and ipEcho does not. appid 1001 matches globals, and
    // host.sdk is a raw pointer into the unique_ptr.
    void useSdk(const QString &base)
    {
        Deployment d;
        d.accountApi = base + u'/';
        d.ipEcho = base;
        sdk = std::make_unique<TZelGameSdk>(1001, QString::fromLatin1(kAppKey), 7, 0, d);
        host.sdk = sdk.get();
    }

    QTemporaryDir logDir;
    std::shared_ptr<FileLogSink> sink;
    QList<QByteArray> secrets;
    Globals globals;
    bool loginSucess = false;
    bool phoneLogin = false;
    FakeHost host;
    // Declared after globals, host and both flags so that they are constructed before the flow
    // takes references to them. sdk, declared last, is destroyed first.
    LoginFlow flow{globals, host, loginSucess, phoneLogin};
    std::unique_ptr<TZelGameSdk> sdk;
};

class LoginAgainstPublisher : public LoginFlowFixture {
protected:
    void SetUp() override
    {
        LoginFlowFixture::SetUp();
        useSdk(publisher.url());
    }
    // Reads the code the publisher last sent to this phone and adds it to secrets, so TearDown
    // also checks that the log never carries it.
    QString smsCode(const QString &phone)
    {
        const QString code = QString::fromStdString(
            json::parse(httpGet(publisher.url() + QStringLiteral("/__admin/sms?phone=") + phone)
                            .toStdString())["code"]
                .get<std::string>());
        secrets << code.toUtf8();
        return code;
    }
    // Started as the fixture is constructed, so its url is ready when SetUp calls useSdk.
    PublisherProcess publisher{publisherConfig()};
};

} // namespace

// newbie runs twice. With a verify URL it opens that URL with gameid and appid appended from
// globals; without one it shows the identification form instead. pending returns true with no
// message and no start, and the two failing logins return false.
TEST_F(LoginAgainstPublisher, AccountStatesAndFailures)
{
    const struct {
        const char *account;
        const char *password;
        const char *verifyUrl;
        bool result;
        QStringList messages;
        QStringList opened;
        int identification;
        int starts;
    } cases[] = {
        {"demo", "demo123", "", true, {}, {}, 0, 1},
        {"minor",
         "demo123",
         "",
         true,
         {QStringLiteral("实名认证|您的账号为未成年人,不能登陆游戏")},
         {},
         0,
         0},
        {"newbie",
         "demo123",
         "http://verify.example/real",
         true,
         {QStringLiteral("实名认证|实名认证，您的账号尚未实名认证,请点击确认后,进行实名认证")},
         {QStringLiteral("http://verify.example/real?gameid=g7&appid=1001")},
         0,
         0},
        {"newbie",
         "demo123",
         "",
         true,
         {QStringLiteral("实名认证|实名认证，您的账号尚未实名认证,请点击确认后,进行实名认证")},
         {},
         1,
         0},
        {"pending", "demo123", "", true, {}, {}, 0, 0},
        {"nobody", "demo123", "", false, {QStringLiteral("提示|登录失败，账号不存在")}, {}, 0, 0},
        {"demo", "wrong", "", false, {QStringLiteral("提示|密码错误")}, {}, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.account);
        host.messages.clear();
        host.opened.clear();
        host.identificationShown = host.starts = 0;
        host.verifyUrl = QString::fromLatin1(c.verifyUrl);
        // Cleared per case so one account's success or uid cannot satisfy the next case's checks.
        loginSucess = false;
        globals.g_sUserId.clear();
        EXPECT_EQ(flow.SendLogin(QString::fromLatin1(c.account), QString::fromLatin1(c.password)), c.result);
        EXPECT_EQ(host.messages, c.messages);
        EXPECT_EQ(host.opened, c.opened);
        EXPECT_EQ(host.identificationShown, c.identification);
        EXPECT_EQ(host.starts, c.starts);
        // loginSucess must be set exactly when StartGame was called.
        EXPECT_EQ(loginSucess, c.starts == 1);
        // g_sUserName takes the typed name even when the login fails, as with nobody or a wrong
        // password.
        EXPECT_EQ(globals.g_sUserName, QString::fromLatin1(c.account));
        if (c.result) {
            EXPECT_FALSE(globals.g_sUserId.isEmpty());
        }
    }
}

// First login: picking 40042, the second entry, starts the game once. The ext username replaces
// the account name, and the flow's state keeps the ext birthday.
TEST_F(LoginAgainstPublisher, SubAccountPickStartsTheGameAndTheSequenceEndsAfterTheDialog)
{
    host.pick = QStringLiteral("40042");
    EXPECT_TRUE(flow.SendLogin(QStringLiteral("veteran"), QStringLiteral("demo123")));
    ASSERT_EQ(host.dialogs.size(), 1);
    ASSERT_EQ(host.dialogs[0].size(), 2);
    EXPECT_EQ(host.dialogs[0][1].nickname, QStringLiteral("法师小号"));
    EXPECT_EQ(host.dialogs[0][1].small_id, 40042);
    EXPECT_EQ(host.starts, 1);
    EXPECT_TRUE(loginSucess);
    EXPECT_EQ(globals.g_sUserName, QStringLiteral("老兵"));
    EXPECT_EQ(flow.state().g_sUserBirthday, QStringLiteral("1990-01-01"));

    // Closing the dialog without a pick logs out and does not log in again.
    host.pick.clear();
    loginSucess = false;
    EXPECT_TRUE(flow.SendLogin(QStringLiteral("veteran"), QStringLiteral("demo123")));
    // The dialog is offered again and starts stays 1, so closing without a pick started nothing.
    EXPECT_EQ(host.dialogs.size(), 2);
    EXPECT_EQ(host.starts, 1);
    EXPECT_TRUE(globals.g_sUserId.isEmpty());
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(u'\n').toStdString();

    // An id the account does not own is refused with the service's reason.
    host.pick = QStringLiteral("99999");
    // SendLogin still returns true here, because the refusal comes from the sub-account step and
    // is reported only as a message.
    EXPECT_TRUE(flow.SendLogin(QStringLiteral("veteran"), QStringLiteral("demo123")));
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("提示|登录失败，子账号不存在")});
    EXPECT_EQ(host.starts, 1);
}

// Purpose 5 with a malformed number fails before any request and leaves phoneLogin off. With a
// valid number the countdown starts and phoneLogin is set, so the next SendLogin takes the account
// field as a phone and the password as the SMS code, then clears the flag.
TEST_F(LoginAgainstPublisher, PhoneLoginWithAnSmsCode)
{
    EXPECT_FALSE(flow.SendPhoneCode(5, QStringLiteral("123")));
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("提示1|手机号格式错误")});
    EXPECT_FALSE(phoneLogin);

    EXPECT_TRUE(flow.SendPhoneCode(5, QStringLiteral("13800138000")));
    EXPECT_EQ(host.countdowns, 1);
    EXPECT_TRUE(phoneLogin);
    host.messages.clear();
    EXPECT_TRUE(flow.SendLogin(QStringLiteral("13800138000"), smsCode(QStringLiteral("13800138000"))));
    EXPECT_FALSE(phoneLogin);
    EXPECT_EQ(globals.g_sUserId, QStringLiteral("10003"));
    // newbie's age_status 0 sends this phone login to the identification form.
    EXPECT_EQ(host.identificationShown, 1);

    // From the registration form the code is sent but the next login stays an account login.
    EXPECT_TRUE(flow.SendPhoneCode(1, QStringLiteral("13800138000")));
    EXPECT_FALSE(phoneLogin);
    // Without an SMS button in the skin there is no phone login either.
    host.hasPhoneButton = false;
    EXPECT_TRUE(flow.SendPhoneCode(5, QStringLiteral("13800138000")));
    EXPECT_FALSE(phoneLogin);
    // Fetched only to add this last code to the secrets the log must not contain.
    smsCode(QStringLiteral("13800138000"));
}

// A code that is not an integer is refused with a reason before any request. A valid code
// registers the phone, which becomes g_sUserName and yields a sub-account id. A second
// registration gets the service's refusal.
TEST_F(LoginAgainstPublisher, PhoneRegistrationThenIdentificationOfAnAdultStartsTheGame)
{
    const QString phone = QStringLiteral("13900000001");
    ASSERT_TRUE(flow.SendPhoneCode(1, phone));
    EXPECT_FALSE(flow.PhoneRegister(phone, QStringLiteral("12a")));
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("提示|注册失败, 原因:“12a”不是有效的整数")});
    host.messages.clear();
    EXPECT_TRUE(flow.PhoneRegister(phone, smsCode(phone)));
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("提示|注册成功。|info")});
    EXPECT_EQ(globals.g_sUserName, phone);
    EXPECT_FALSE(flow.state().g_sSecAccountId.isEmpty());

    host.messages.clear();
    ASSERT_TRUE(flow.SendPhoneCode(1, phone));
    EXPECT_FALSE(flow.PhoneRegister(phone, smsCode(phone)));
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("提示|注册失败，手机号已存在")});

    // The new account is not verified yet: its login asks for identification.
    host.messages.clear();
    ASSERT_TRUE(flow.SendPhoneCode(5, phone));
    ASSERT_TRUE(flow.SendLogin(phone, smsCode(phone)));
    EXPECT_EQ(host.identificationShown, 1);
    EXPECT_EQ(host.starts, 0);

    host.messages.clear();
    // An ID number the service refuses leaves the form open (EnableButton). A valid one closes it,
    // reports an adult, and starts the game.
    EXPECT_EQ(flow.Identify(QStringLiteral("张三"), QStringLiteral("123456199901010018")),
              LoginFlow::FormAfter::EnableButton);
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("提示|实名认证失败:身份证号码有误")});
    host.messages.clear();
    EXPECT_EQ(flow.Identify(QStringLiteral("张三"), QStringLiteral("12345619990101005X")),
              LoginFlow::FormAfter::Close);
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("提示|操作成功,当前实名认证为成年用户|info")});
    EXPECT_EQ(host.starts, 1);
    EXPECT_TRUE(loginSucess);
}

// Each case queues one answer. adult is a data object left open so that each case can append its
// ext member and the closing braces. huge never closes its data object, so the SDK cannot complete
// the JSON and the flow gives the same message as for a non-JSON body.
TEST_F(LoginFlowFixture, AnswersThatAreNotWhatTheyShouldBe)
{
    MiniHttpServer server;
    useSdk(server.url());
    QByteArray huge(50 * 1024 * 1024, ' ');
    huge.prepend("{\"msg\":\"登录成功\",\"data\":");
    const QByteArray adult = R"({"msg":"登录成功","data":{"uid":"7","token":"tok-adult-ext","age_status":2,)";
    const struct {
        const char *what;
        QByteArray body;
        bool result;
        QString message;
        int starts;
        QString userName;
    } cases[] = {
        {"not JSON", "<html>busy</html>", false, QStringLiteral("提示|连接服务器失败."), 0, {}},
        {"JSON but not an object", "[1,2]", false, QStringLiteral("提示|连接服务器失败."), 0, {}},
        {"msg of the wrong type",
         R"({"msg":["登录成功"]})",
         false,
         QStringLiteral("提示|登陆失败, 原因:“msg”的类型不符"),
         0,
         {}},
        {"no data", R"({"msg":"登录成功"})", false, QStringLiteral("提示|获取令牌错误！"), 0, {}},
        {"age_status of the wrong type",
         R"({"msg":"登录成功","data":{"uid":"1","token":"t","age_status":[2]}})",
         false,
         QStringLiteral("提示|登陆失败, 原因:“age_status”的类型不符"),
         0,
         {}},
        {"a 50 MB answer cut off inside", huge, false, QStringLiteral("提示|连接服务器失败."), 0, {}},
        {"no answer", QByteArray(), true, QString(), 0, {}},
        // An adult whose extension block offers no sub-account plays as the account itself.
        {"ext without small_list",
         adult + R"("ext":{"uid":"70","username":"老兵","user_birthday":"1990-01-01","extra_param":"x1"}}})",
         true, QString(), 1, QStringLiteral("老兵")},
        {"ext null", adult + R"("ext":null}})", true, QString(), 1, QStringLiteral("demo")},
        {"empty small_list",
         adult + R"("ext":{"uid":"70","username":"","user_birthday":"1990-01-01","small_list":[]}}})", true,
         QString(), 1, QStringLiteral("demo")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.clear();
        host.dialogs.clear();
        host.starts = 0;
        loginSucess = false;
        globals.g_sUserId.clear();
        flow.state().g_sUserBirthday.clear();
        // An empty body with status 200 makes SendLogin return true, yet it shows no message and
        // starts nothing.
        server.respond({200, c.body});
        EXPECT_EQ(flow.SendLogin(QStringLiteral("demo"), QStringLiteral("demo123")), c.result);
        EXPECT_EQ(host.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(host.starts, c.starts);
        EXPECT_EQ(loginSucess, c.starts == 1);
        // No case has a non-empty small_list, so the dialog must never appear.
        EXPECT_TRUE(host.dialogs.isEmpty());
        if (c.starts) {
            EXPECT_EQ(globals.g_sUserId, QStringLiteral("7"));
            // The ext username replaces the typed name only when it is non-empty; ext null and an
            // empty username keep "demo".
            EXPECT_EQ(globals.g_sUserName, c.userName);
            EXPECT_EQ(flow.state().g_sUserBirthday,
                      c.body.contains("1990-01-01") ? QStringLiteral("1990-01-01") : QString());
        }
    }
    // The scripted token joins the log check, along with whatever g_sToken holds at teardown.
    secrets << "tok-adult-ext";
}

// An uppercase X check character passes and a lowercase x is refused. Length and non-digit
// problems each give their own message.
TEST(AccountInput, IdentityCardNumbers)
{
    const struct {
        const char *number;
        QString problem;
    } cases[] = {
        {"12345619990101005X", QString()},
        {"12345619990101005x", QStringLiteral("身份证号码有误！")},
        {"123456199901010017", QString()},
        {"123456199901010018", QStringLiteral("身份证号码有误！")},
        {"11010519491231002X", QString()},
        {"1234561999010100", QStringLiteral("身份证号应为18位！")},
        {"12345619990101A017", QStringLiteral("身份证号前17位应为数字！")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IdCardProblem(QString::fromLatin1(c.number)), c.problem) << c.number;
    // A leading space counts as a non-digit, so input is not trimmed before the check.
    EXPECT_TRUE(ContainsNonDigit(QStringLiteral(" 13800138000")));
    EXPECT_FALSE(ContainsNonDigit(QStringLiteral("13800138000")));
}
