/*
 * Drives the phone registration, real-name identification and sub-account dialogs through
 * simulated clicks and keystrokes against the test publisher, and checks what each dialog reports
 * through a recording host. Every test shares one fixture: a LoginFlow bound to the fixture's
 * Globals, host and two login flags, and a TZelGameSdk that the host hands out once SetUp has
 * linked them. Messages are kept as "caption|text" strings, with "|info" added for non-error
 * icons, so each expectation pins the wording and the icon together. Every token a login produces
 * is added to secrets, and dialogs that close themselves are checked for the state they leave
 * behind.
 */
#include "support/AccountPublisher.h"
#include "support/OwnTempFolder.h"

#include "account/LoginFlow.h"
#include "account/TZelGameSdk.h"
#include "account/ui/TFrmIdentification.h"
#include "account/ui/TFrmPhoneRegAccount.h"
#include "account/ui/TFrmSmallAccount.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace zel;
using namespace account_publisher;

namespace {

// Stands in for the launcher: it records messages, counts game starts and passes sub-account lists
// to whatever callback the test installs, while the remaining host actions do nothing or report
// success.
struct RecordingHost : LoginHost {
    TZelGameSdk *sdk = nullptr;
    QStringList messages;
    int starts = 0;
    // SelectSubAccount calls this without a check, so a test that reaches sub-account selection
    // must set it first; an empty std::function throws std::bad_function_call when called.
    std::function<void(const QList<SubAccount> &)> subAccounts;

    void ShowMessage(const QString &caption, const QString &text, bool errorIcon) override
    {
        // An error icon adds no suffix: ShowMessage("提示", "验证码错误", true) records "提示|验证码错误", and
        // the same call with false records "提示|验证码错误|info".
        messages << caption + u'|' + text + (errorIcon ? QString() : QStringLiteral("|info"));
    }
    void OpenURL(const QString &) override {}
    TZelGameSdk *GameSdk() override { return sdk; }
    QString VerifyUrl() override { return {}; }
    void ShowIdentification() override {}
    void SelectSubAccount(const QList<SubAccount> &accounts) override { subAccounts(accounts); }
    void StartGame() override { ++starts; }
    // Always reports the countdown as started, so the dialogs never see a refusal from the host.
    bool StartPhoneCountdown() override { return true; }
};

// The dialogs' own account client against the publisher, as the launcher wires them.
class AccountDialogs : public LoggedTest {
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        // The host must point at this fixture's sdk before any dialog or login asks GameSdk(),
        // because sdk is only reachable through the host.
        host.sdk = &sdk;
    }
    // A picture of what the player sees, kept in the build tree.
    static void screenshot(QWidget *dialog, const char *name)
    {
        // SCREENSHOT_DIR is a build-time macro pasted into the literal, so the name
        // "identification" becomes <dir>/dialog-identification.png.
        const QString path = QStringLiteral(SCREENSHOT_DIR "/dialog-%1.png").arg(QLatin1String(name));
        EXPECT_TRUE(dialog->grab().save(path)) << path.toStdString();
    }

    OwnTempFolder temp;
    Globals globals;
    // The flow holds these by reference, so the tests read the flags directly after a login or
    // dialog has set them.
    bool loginSucess = false;
    bool phoneLogin = false;
    RecordingHost host;
    // Members are initialised in declaration order, and flow binds references to the four members
    // above it; sdk comes later and is reached only through the host pointer that SetUp sets.
    LoginFlow flow{globals, host, loginSucess, phoneLogin};
    TZelGameSdk sdk{1001, QString::fromLatin1(kAppKey), 7, 3, deploymentFor(publisher)};
};

// The refusal loops depend on this replacing the field's whole text, because each case types a
// fresh phone and code over the previous case.
void type(QLineEdit *edit, const QString &text)
{
    typeInto(edit, text);
}

} // namespace

TEST_F(AccountDialogs, PhoneRegistrationThroughItsButtons)
{
    // The countdown reads this clock; the test moves it and ticks as the countdown's timer does.
    qint64 now = 7'000'000;
    // The last argument is the clock the countdown reads, captured by reference so the test can
    // move time forward without waiting.
    TFrmPhoneRegAccount dialog(flow, host, nullptr, [&now] { return now; });
    dialog.show();
    // The hasFocus checks below need an active window; without one they stay false even when the
    // dialog gave the field focus.
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("手机账号注册"));
    EXPECT_EQ(dialog.GroupBox->title(), QStringLiteral("注册账号"));
    EXPECT_EQ(dialog.LabelID->text(), QStringLiteral("手机号"));
    EXPECT_EQ(dialog.LabelPwd->text(), QStringLiteral("验证码"));

    // Checks before any request; "1234" passes the length check despite its message.
    const struct {
        const char *phone;
        const char *code;
        QString message;
        QLineEdit *focused;
    } refusals[] = {
        {"", "1234", QStringLiteral("提示信息|手机号必须输入！|info"), dialog.edID},
        {"123", "1234", QStringLiteral("提示信息|手机号长度必须大于11位！|info"), dialog.edID},
        {"1234", "  ", QStringLiteral("提示信息|密码不可为空！|info"), dialog.edPwd},
        {" 13900000002", "1234", QStringLiteral("提示|手机号必须是数字."), dialog.edID},
        {"13900000002", "12a", QStringLiteral("提示|注册失败, 原因:“12a”不是有效的整数"), nullptr},
        {"13900000002", "1", QStringLiteral("提示|验证码错误"), nullptr},
    };
    // Every refusal must leave exactly one message, keep the dialog open and leave OK enabled; the
    // first three carry info icons and return focus to the offending field, while the last three
    // use error icons and have no field to check.
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.phone);
        host.messages.clear();
        type(dialog.edID, QString::fromLatin1(r.phone));
        type(dialog.edPwd, QString::fromLatin1(r.code));
        QTest::mouseClick(dialog.sbOK, Qt::LeftButton);
        // Comparing the whole list also proves that one click produces only one message.
        EXPECT_EQ(host.messages, QStringList{r.message});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.sbOK->isEnabled());
        if (r.focused) {
            EXPECT_TRUE(r.focused->hasFocus());
        }
    }

    host.messages.clear();
    type(dialog.edID, QStringLiteral("13900000002"));
    // With a valid phone number, sending the code reports nothing, disables the button and shows
    // "60" at once.
    QTest::mouseClick(dialog.SendRegPhoneBtn, Qt::LeftButton);
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(u'\n').toStdString();
    EXPECT_FALSE(dialog.SendRegPhoneBtn->isEnabled());
    EXPECT_EQ(dialog.SendRegPhoneBtn->text(), QStringLiteral("60"));
    // The registration sends no phone login: the next login stays an account login.
    EXPECT_FALSE(phoneLogin);
    EXPECT_TRUE(dialog.Timer1.isActive());
    EXPECT_EQ(dialog.Timer1.period(), std::chrono::seconds(1));
    // The caption counts down whole seconds from the clock. After 1 000 ms it shows 59, and after
    // 59 999 ms it shows 0 even though 1 ms is left. The button frees itself only when the full 60
    // 000 ms have passed.
    now += 1000;
    dialog.Timer1.tick();
    EXPECT_EQ(dialog.SendRegPhoneBtn->text(), QStringLiteral("59秒后"));
    EXPECT_FALSE(dialog.SendRegPhoneBtn->isEnabled());
    // smsCode, from the support code, supplies the code the publisher issued for this phone, so OK
    // passes the code check.
    type(dialog.edPwd, smsCode(QStringLiteral("13900000002")));
    // Taken before OK, because success hides the dialog.
    screenshot(&dialog, "phone-registration");
    QTest::mouseClick(dialog.sbOK, Qt::LeftButton);
    // A successful registration closes the dialog as Accepted and stores the phone number as the
    // user name.
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("提示|注册成功。|info")});
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(globals.g_sUserName, QStringLiteral("13900000002"));
    secrets << globals.g_sToken.toUtf8();

    // The minute over, the button takes its caption back and may send again.
    now += 58'999;
    // The timer keeps running after the dialog hides, so the test can still drive the countdown to
    // its end.
    dialog.Timer1.tick();
    EXPECT_EQ(dialog.SendRegPhoneBtn->text(), QStringLiteral("0秒后"));
    now += 1;
    dialog.Timer1.tick();
    EXPECT_EQ(dialog.SendRegPhoneBtn->text(), QStringLiteral("发送"));
    EXPECT_TRUE(dialog.SendRegPhoneBtn->isEnabled());
    EXPECT_FALSE(dialog.Timer1.isActive());
}

TEST_F(AccountDialogs, IdentificationChecksTheNumberAndAnAdultStartsTheGame)
{
    // Identification needs a token from a prior login, and ASSERT stops the test if that login
    // fails.
    ASSERT_TRUE(flow.SendLogin(QStringLiteral("newbie"), QStringLiteral("demo123")));
    secrets << globals.g_sToken.toUtf8();
    ASSERT_FALSE(globals.g_sToken.isEmpty());
    // Drops anything the login reported, so that only the dialog's own messages are compared.
    host.messages.clear();

    // The third argument is the caption the dialog uses for errors in the number, as the refusal
    // messages show.
    TFrmIdentification dialog(flow, host, QStringLiteral("测试登陆器"));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Zel工作室实名认证系统 "));
    EXPECT_EQ(dialog.GroupBox->title(), QStringLiteral("实名认证"));
    EXPECT_EQ(dialog.LabelPID->text(), QStringLiteral("身份证号码"));
    const struct {
        const char *name;
        const char *number;
        QString message;
    } refusals[] = {
        {" ", "12345619990101005X", QStringLiteral("提示信息|姓名必须输入！|info")},
        {"张三", "", QStringLiteral("提示信息|身份证不可为空！|info")},
        {"张三", "1234561999010100", QStringLiteral("提示信息|身份证长度必须为18位！|info")},
        {"张三", "12345619990101005x", QStringLiteral("测试登陆器|身份证号码有误！|info")},
        {"张三", "123456199901010018", QStringLiteral("测试登陆器|身份证号码有误！|info")},
        {"张三", "12345619990101A017", QStringLiteral("测试登陆器|身份证号前17位应为数字！|info")},
    };
    // Covers a name of only whitespace, an empty number, a 16-character number, a lowercase final
    // x, a number the dialog's check rejects, and a letter among the first 17 characters; none of
    // them may start the game.
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.number);
        host.messages.clear();
        type(dialog.edName, QString::fromUtf8(r.name));
        type(dialog.edPID, QString::fromLatin1(r.number));
        QTest::mouseClick(dialog.sbOK, Qt::LeftButton);
        EXPECT_EQ(host.messages, QStringList{r.message});
        EXPECT_TRUE(dialog.sbOK->isEnabled());
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_EQ(host.starts, 0);

    host.messages.clear();
    type(dialog.edName, QStringLiteral("张三"));
    type(dialog.edPID, QStringLiteral("12345619990101005X"));
    screenshot(&dialog, "identification");
    // A valid pair shows the adult success message, starts the game once, sets loginSucess, hides
    // the dialog and clears both fields.
    QTest::mouseClick(dialog.sbOK, Qt::LeftButton);
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("提示|操作成功,当前实名认证为成年用户|info")});
    EXPECT_EQ(host.starts, 1);
    EXPECT_TRUE(loginSucess);
    EXPECT_FALSE(dialog.isVisible());
    // Closing reset the form for the next time.
    EXPECT_TRUE(dialog.edName->text().isEmpty());
    EXPECT_TRUE(dialog.edPID->text().isEmpty());
    EXPECT_TRUE(dialog.sbOK->isEnabled());
}

TEST_F(AccountDialogs, SubAccountDialogPicksByClickEnterAndButton)
{
    // The login opens the dialog modally, as the launcher does; the test acts in it from a
    // zero-delay timer queued once the dialog's own loop runs.
    const struct {
        const char *how;
        std::function<void(TFrmSmallAccount &)> act;
        int starts;
        const char *userId;
    } cases[] = {
        {"closed without a pick", [](TFrmSmallAccount &d) { d.reject(); }, 0, ""},
        {"button on the second",
         [](TFrmSmallAccount &d) {
             // Selects the second row first, so that Button1 confirms that row rather than the
             // preselected first one.
             QTest::mouseClick(d.ListBox1->viewport(), Qt::LeftButton, {},
                               d.ListBox1->visualItemRect(d.ListBox1->item(1)).center());
             QTest::mouseClick(d.Button1, Qt::LeftButton);
         },
         1, "40042"},
        {"enter on the first", [](TFrmSmallAccount &d) { QTest::keyClick(d.ListBox1, Qt::Key_Return); }, 1,
         "40041"},
        {"double click on the second",
         [](TFrmSmallAccount &d) {
             const QPoint at = d.ListBox1->visualItemRect(d.ListBox1->item(1)).center();
             QTest::mouseClick(d.ListBox1->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(d.ListBox1->viewport(), Qt::LeftButton, {}, at);
         },
         1, "40042"},
    };
    // Each case logs in as an account with two sub-accounts; the host callback builds the dialog,
    // fills it and runs it modally, as the launcher does.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        host.starts = 0;
        QStringList listed;
        QString selectedFirst;
        host.subAccounts = [&](const QList<SubAccount> &accounts) {
            TFrmSmallAccount dialog(flow);
            // Filling the list already selects its first entry, which is why selectedFirst reads
            // 40041 before any action.
            dialog.SelectSmaillAccount(accounts);
            selectedFirst = flow.state().g_sSecAccountId;
            // A zero-delay single shot runs only once exec's event loop is running, and giving it
            // the dialog as context keeps it from firing after the dialog is gone.
            QTimer::singleShot(0, &dialog, [&] {
                for (int i = 0; i < dialog.ListBox1->count(); ++i)
                    listed << dialog.ListBox1->item(i)->text();
                if (std::string(c.how) == "button on the second")
                    screenshot(&dialog, "sub-accounts");
                c.act(dialog);
                // A pick that went through closes the dialog; otherwise it is closed here.
                if (dialog.isVisible())
                    dialog.reject();
            });
            // Blocks until the action or the fallback reject closes the dialog, and only then does
            // SendLogin continue.
            dialog.exec();
        };
        // SendLogin succeeds even when no pick is made; only the game start and the stored ids
        // tell the cases apart.
        ASSERT_TRUE(flow.SendLogin(QStringLiteral("veteran"), QStringLiteral("demo123")));
        EXPECT_EQ(listed, (QStringList{QStringLiteral("战士小号"), QStringLiteral("法师小号")}));
        EXPECT_EQ(selectedFirst, QStringLiteral("40041"));
        EXPECT_EQ(host.starts, c.starts);
        EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(u'\n').toStdString();
        // After a pick, the sub-account id is the chosen row's id; after a rejection, no user id
        // is stored.
        if (c.starts) {
            EXPECT_EQ(flow.state().g_sSecAccountId, QString::fromLatin1(c.userId));
            secrets << globals.g_sToken.toUtf8();
        } else {
            EXPECT_TRUE(globals.g_sUserId.isEmpty());
        }
    }

    // Three picks went through, one sub-account login each.
    EXPECT_EQ(publisherRequests("/api/user/smallLogin"), 3);

    // A later login forgets the earlier pick: an empty list has no selection, and confirming
    // it sends nothing and leaves the dialog to be closed.
    host.starts = 0;
    // This account has no sub-accounts, so the game starts without the callback being called.
    ASSERT_TRUE(flow.SendLogin(QStringLiteral("demo"), QStringLiteral("demo123")));
    secrets << globals.g_sToken.toUtf8();
    EXPECT_EQ(host.starts, 1);
    EXPECT_TRUE(flow.state().g_sSecAccountId.isEmpty());
    // Shown directly rather than through exec, so the test can click it and then check that it
    // stayed open.
    TFrmSmallAccount empty(flow);
    empty.SelectSmaillAccount({});
    empty.show();
    EXPECT_EQ(empty.ListBox1->currentItem(), nullptr);
    // With no current item, Button1 closes nothing, shows no message and sends no sub-account
    // login, so the request count stays at 3.
    QTest::mouseClick(empty.Button1, Qt::LeftButton);
    EXPECT_TRUE(empty.isVisible());
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(u'\n').toStdString();
    EXPECT_EQ(host.starts, 1);
    EXPECT_EQ(publisherRequests("/api/user/smallLogin"), 3);
}
