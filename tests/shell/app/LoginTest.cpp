#include "LoginWindow.h"

#include "account/ui/TFrmIdentification.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace zel;
using namespace login_window;

namespace {

class LoginTest : public LoggedTest {};

// Returns the item texts of the combo box in list order, for comparing against the remembered
// accounts.
QStringList accountItems(QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Returns the remembered account names in stored order. An unreadable store yields an empty list.
// When passwordOf is given, it also receives the stored password of the named account, and is left
// untouched if that account is absent.
QStringList remembered(Window &w, QString *passwordOf = nullptr, const QString &account = QString())
{
    QStringList names;
    for (const AccountRecord &r : w.app.accounts().store().readPlain().value_or(QList<AccountRecord>{})) {
        names << r.acount;
        if (passwordOf && r.acount == account)
            *passwordOf = r.Pw;
    }
    return names;
}

} // namespace

TEST_F(LoginTest, AnAdultLoginWritesTheEnvironmentAndStartsTheClient)
{
    StandInClient client(place.gameDir);
    place.writeDataFile(false);
    Window w(place, publisher);
    w.pickServer();
    w.pickSpeed(0);
    w.remember()->setChecked(true);
    w.login(QStringLiteral("demo"), QStringLiteral("demo123"));

    // One exit means the client was started and the window closed once.
    EXPECT_EQ(w.exits, 1);
    EXPECT_TRUE(w.messages.shown.isEmpty()) << w.messages.shown.join(u'\n').toStdString();
    // The user id is cleared after the start, so a later start must log in again rather than reuse
    // this session.
    EXPECT_TRUE(w.globals.g_sUserId.isEmpty()); // a second start needs a new login
    const json report = client.report();
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(StandInClient::program(report), place.gameDir + QStringLiteral("ZelQarix/GameClient.exe"));
    // Only pickSpeed(0) is made here. The phone test below picks no speed and gets "8" as the last
    // argument.
    EXPECT_EQ(report["commandLine"]["arguments"], json({"-loader", "-res_task", "32"}));
    EXPECT_EQ(QString::fromStdString(report["workingDirectory"].get<std::string>()) + u'/',
              place.gameDir + QStringLiteral("ZelQarix/"));
    const json env = report["env"]["content"];
    ASSERT_TRUE(env.is_object()) << report.dump();
    secrets << QByteArray::fromStdString(env.value("token", std::string()));
    EXPECT_EQ(env["user_name"], "demo");
    EXPECT_EQ(env["user_id"], "10001");
    EXPECT_EQ(env["token"].get<std::string>().size(), 32u);
    EXPECT_EQ(env["appid"], 1001);
    EXPECT_EQ(env["promoteid"], 3);
    EXPECT_EQ(env["gameid"], "7");
    EXPECT_EQ(env["appkey"], kAppKey);
    EXPECT_EQ(env["title"], "苍月岛");
    EXPECT_EQ(env["srvname"], "苍月岛");
    EXPECT_EQ(env["ip"], "127.0.0.1");
    // The port must match the gate port the publisher gives server "s1", rather than a fixed
    // number.
    EXPECT_EQ(env["port"], publisher.gatePort("s1"));
    EXPECT_EQ(env["serverId"], 5);
    EXPECT_EQ(env["rsip"], "res.local");
    EXPECT_EQ(env["rsport"], 8080);
    EXPECT_EQ(env["res_url"], "http://res/");
    EXPECT_EQ(env["gmres_ver"], "g9");

    // The login was remembered with its password, since the box was ticked.
    QString pw;
    EXPECT_EQ(remembered(w, &pw, QStringLiteral("demo")), QStringList{QStringLiteral("demo")});
    EXPECT_EQ(pw, QStringLiteral("demo123"));
}

TEST_F(LoginTest, RealNameStatesAndRefusalsAsThePlayerSeesThem)
{
    StandInClient client(place.gameDir);
    place.writeDataFile(false);
    Window w(place, publisher);
    w.pickServer();
    // The text before "|" is the message box title and the rest is its body. The same form is used
    // in every expected message below.
    const QString realName =
        QStringLiteral("实名认证|实名认证，您的账号尚未实名认证,请点击确认后,进行实名认证");
    const struct {
        const char *account;
        const char *password;
        const char *verifyUrl;
        QStringList messages;
        QStringList opened;
        bool identification;
        bool remembered;
    } cases[] = {
        {"minor",
         "demo123",
         "",
         {QStringLiteral("实名认证|您的账号为未成年人,不能登陆游戏")},
         {},
         false,
         true},
        {"newbie",
         "demo123",
         "http://verify.example/real",
         {realName},
         {QStringLiteral("http://verify.example/real?gameid=7&appid=1001")},
         false,
         true},
        {"newbie", "demo123", "", {realName}, {}, true, true},
        {"pending", "demo123", "", {}, {}, false, true},
        {"nobody", "demo123", "", {QStringLiteral("提示|登录失败，账号不存在")}, {}, false, false},
        {"demo", "wrong", "", {QStringLiteral("提示|密码错误")}, {}, false, false},
        {"", "demo123", "", {QStringLiteral("提示|用户名不能为空！")}, {}, false, false},
        {"demo", "", "", {QStringLiteral("提示|密码不能为空！")}, {}, false, false},
    };
    for (const auto &c : cases) {
        // Each case starts from a cleared message list, URL list, user id and account file, and
        // from a hidden identification dialog, so its expectations concern that login alone.
        SCOPED_TRACE(std::string(c.account) + "/" + c.password + " " + c.verifyUrl);
        w.messages.shown.clear();
        w.opened.clear();
        w.globals.g_sUserId.clear();
        // Removing launcher.ini empties the remembered accounts, so each case sees only its own
        // account.
        QFile::remove(place.gameDir + QStringLiteral("ZelQarix/ini/launcher.ini"));
        // With a verify URL set, the unverified account gets that URL opened with gameid and appid
        // appended. With the URL empty, the identification dialog is shown instead.
        w.app.serverInfo().Modinfo.ModeItemAray.verifyURL = QString::fromLatin1(c.verifyUrl);
        if (w.app.accounts().identification())
            w.app.accounts().identification()->hide();

        w.login(QString::fromLatin1(c.account), QString::fromLatin1(c.password));
        secrets << w.globals.g_sToken.toUtf8();
        EXPECT_EQ(w.messages.shown, c.messages);
        EXPECT_EQ(w.opened, c.opened);
        EXPECT_EQ(w.app.accounts().identification() && w.app.accounts().identification()->isVisible(),
                  c.identification);
        // Failed logins (unknown account, wrong password, empty fields) are not remembered.
        // Accounts held by the real-name rules are remembered.
        EXPECT_EQ(remembered(w), c.remembered ? QStringList{QString::fromLatin1(c.account)} : QStringList{});
        EXPECT_TRUE(w.start()->isEnabled());
        // A non-empty user id means the login succeeded but was held back from starting.
        if (!w.globals.g_sUserId.isEmpty()) {
            // Held by the real-name rules: pressing start again does nothing at all.
            w.messages.shown.clear();
            QTest::mouseClick(w.start(), Qt::LeftButton);
            EXPECT_TRUE(w.messages.shown.isEmpty());
        }
    }
    EXPECT_EQ(w.exits, 0);
    EXPECT_FALSE(QFile::exists(place.gameDir + QStringLiteral("report.json")));
}

TEST_F(LoginTest, APublisherThatIsDownShowsNothingAndStillRemembersTheAccount)
{
    place.writeDataFile(false);
    Window w(place, publisher);
    w.pickServer();
    // The publisher is stopped after the server pick, so only the login request meets a dead
    // service.
    publisher.process().terminate();
    ASSERT_TRUE(publisher.process().waitForFinished(10000));

    w.remember()->setChecked(false);
    w.login(QStringLiteral("demo"), QStringLiteral("demo123"));
    EXPECT_TRUE(w.messages.shown.isEmpty()) << w.messages.shown.join(u'\n').toStdString();
    EXPECT_EQ(w.exits, 0);
    EXPECT_TRUE(w.start()->isEnabled());
    QString pw = QStringLiteral("unset");
    EXPECT_EQ(remembered(w, &pw, QStringLiteral("demo")), QStringList{QStringLiteral("demo")});
    // The account is remembered even though the login failed. With the box unticked, its password
    // is stored empty.
    EXPECT_TRUE(pw.isEmpty()); // the box was not ticked
}

TEST_F(LoginTest, AStallingPublisherKeepsTheWindowPaintingAndOneLoginRunsAtATime)
{
    StandInClient client(place.gameDir);
    place.writeDataFile(false);
    Window w(place, publisher);
    w.pickServer();
    // The publisher holds the login answer for 2500 ms. The ticker below runs inside that wait,
    // which shows the wait keeps the event loop running.
    const QByteArray fault = R"({"path": "/api/user/login", "delayMs": 2500})";
    httpRequest(publisher.url() + QStringLiteral("/__admin/fault"), &fault);
    // Discards the publisher's log so far, so only requests made from here on are counted.
    publisher.process().readAllStandardError();

    // While the answer is held back a timer keeps writing to the status line, and the player
    // presses start again, by mouse and through the controller.
    auto *status = w.control<TuInfLable>("LblStatus");
    // Counts paint events on the status label without consuming them, as proof that it was
    // repainted during the wait.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    status->installEventFilter(&counter);
    int ticks = 0;
    bool startEnabledMeanwhile = true;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        w.app.Print(mtNormal, QString::number(++ticks));
        // At about 200 ms into the wait, the ticker records whether start is enabled, then tries
        // both a click and a direct StartGame call. Neither may send a second login.
        if (ticks == 10) {
            startEnabledMeanwhile = w.start()->isEnabled();
            QTest::mouseClick(w.start(), Qt::LeftButton);
            w.app.StartGame();
        }
    });
    ticker.start(20);
    w.login(QStringLiteral("demo"), QStringLiteral("demo123"));
    ticker.stop();

    // At 20 ms a tick, 20 ticks means at least 400 ms of the 2500 ms wait were spent in the event
    // loop.
    EXPECT_GE(ticks, 20);
    EXPECT_GE(counter.paints, 10);
    EXPECT_FALSE(startEnabledMeanwhile);
    EXPECT_EQ(w.exits, 1);
    EXPECT_TRUE(w.messages.shown.isEmpty()) << w.messages.shown.join(u'\n').toStdString();
    const json report = client.report();
    ASSERT_TRUE(report.is_object());
    secrets << QByteArray::fromStdString(report["env"]["content"].value("token", std::string()));
    // The publisher saw one login.
    QByteArray log;
    // Waits until the first login appears in the log, then lingers 200 ms more, so a late
    // duplicate would still be counted.
    waitUntil([&] {
        log += publisher.process().readAllStandardError();
        return log.contains("/api/user/login");
    });
    QTest::qWait(200);
    log += publisher.process().readAllStandardError();
    EXPECT_EQ(log.count("REQ /api/user/login"), 1) << log.toStdString();
}

TEST_F(LoginTest, PhoneLoginWithAnSmsCodeThenIdentificationOfAnAdultStartsTheGame)
{
    StandInClient client(place.gameDir);
    place.writeDataFile(false);
    Window w(place, publisher);
    w.pickServer();
    auto *sms = w.control<TuPhoneBtn>("BtnSms");

    // A number the service refuses: its reason, and the button stays as it was.
    Window::type(w.account(), QStringLiteral("123"));
    QTest::mouseClick(sms, Qt::LeftButton);
    EXPECT_EQ(w.messages.shown, QStringList{QStringLiteral("提示1|手机号格式错误")});
    EXPECT_TRUE(sms->isEnabled());
    w.messages.shown.clear();

    Window::type(w.account(), QStringLiteral("13800138000"));
    QTest::mouseClick(sms, Qt::LeftButton);
    EXPECT_FALSE(sms->isEnabled());
    // The button shows "60" right after sending, before the countdown has ticked.
    EXPECT_EQ(sms->text(), QStringLiteral("60"));
    const QString code = smsCode(QStringLiteral("13800138000"));
    ASSERT_EQ(code.size(), 4);
    Window::type(w.password(), code);
    QTest::mouseClick(w.start(), Qt::LeftButton);
    // After the code login, the window leaves phone login mode.
    EXPECT_FALSE(w.app.accounts().phoneLogin());
    EXPECT_EQ(w.globals.g_sUserId, QStringLiteral("10003"));
    EXPECT_EQ(w.messages.shown, QStringList{QStringLiteral(
                                    "实名认证|实名认证，您的账号尚未实名认证,请点击确认后,进行实名认证")});
    TFrmIdentification *ident = w.app.accounts().identification();
    ASSERT_TRUE(ident && ident->isVisible());
    secrets << w.globals.g_sToken.toUtf8();

    // The countdown goes on beside the dialog, past where a 32-bit tick count would wrap, and
    // gives the button back with its caption at the end.
    w.clockMs += 1500;
    w.app.accounts().countdown().tick();
    EXPECT_EQ(sms->text(), QStringLiteral("58秒后"));
    EXPECT_FALSE(sms->isEnabled());
    // At 59.5 s elapsed, 0 seconds remain shown and the button stays off. Another 1000 ms passes
    // 60 s and restores the caption and the button.
    w.clockMs += 58'000;
    w.app.accounts().countdown().tick();
    EXPECT_EQ(sms->text(), QStringLiteral("0秒后"));
    w.clockMs += 1000;
    w.app.accounts().countdown().tick();
    EXPECT_EQ(sms->text(), QStringLiteral("获取"));
    EXPECT_TRUE(sms->isEnabled());
    EXPECT_FALSE(w.app.accounts().countdown().isActive());

    w.messages.shown.clear();
    Window::type(ident->edName, QStringLiteral("张三"));
    Window::type(ident->edPID, QStringLiteral("12345619990101005X"));
    QTest::mouseClick(ident->sbOK, Qt::LeftButton);
    EXPECT_EQ(w.messages.shown, QStringList{QStringLiteral("提示|操作成功,当前实名认证为成年用户")});
    EXPECT_FALSE(ident->isVisible());
    // The identity number field is emptied once the dialog closes.
    EXPECT_TRUE(ident->edPID->text().isEmpty());
    EXPECT_EQ(w.exits, 1);
    const json report = client.report();
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["env"]["content"]["user_id"], "10003");
    EXPECT_EQ(report["env"]["content"]["user_name"], "13800138000");
    // The phone login picked no speed, so the last argument is "8", while the test that picked
    // speed 0 got "32".
    EXPECT_EQ(report["commandLine"]["arguments"], json({"-loader", "-res_task", "8"}));
    // The phone number is remembered as the account; the code as its password (box unticked here).
    QString pw = QStringLiteral("unset");
    EXPECT_EQ(remembered(w, &pw, QStringLiteral("13800138000")), QStringList{QStringLiteral("13800138000")});
    EXPECT_TRUE(pw.isEmpty());
}

TEST_F(LoginTest, TheSmsButtonStaysOffWhileItsRequestWaitsAndAsksOnce)
{
    place.writeDataFile(false);
    Window w(place, publisher);
    auto *sms = w.control<TuPhoneBtn>("BtnSms");
    ASSERT_NE(sms, nullptr);
    const struct {
        const char *phone;
        QStringList messages;
        bool enabledAfter;
        QString caption;
    } cases[] = {
        // Refused: the button comes back for another try.
        {"123", {QStringLiteral("提示1|手机号格式错误")}, true, QStringLiteral("获取")},
        // Sent: the countdown keeps the button off.
        {"13800138000", {}, false, QStringLiteral("60")},
    };
    qsizetype requests = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.phone);
        w.messages.shown.clear();
        Window::type(w.account(), QString::fromLatin1(c.phone));
        // The service holds its answer back; meanwhile the player presses the button again.
        const QByteArray fault = R"({"path": "/api/user/sendsms", "delayMs": 2500})";
        httpRequest(publisher.url() + QStringLiteral("/__admin/fault"), &fault);
        bool waiting = true;
        bool pressedMeanwhile = false;
        bool enabledMeanwhile = true;
        QTimer presser;
        presser.setSingleShot(true);
        QObject::connect(&presser, &QTimer::timeout, [&] {
            // The waiting flag stops the press once the first click has returned, so a late timer
            // adds no request.
            if (!waiting)
                return;
            pressedMeanwhile = true;
            enabledMeanwhile = sms->isEnabled();
            QTest::mouseClick(sms, Qt::LeftButton);
        });
        presser.start(50);
        QTest::mouseClick(sms, Qt::LeftButton);
        waiting = false;
        ASSERT_TRUE(pressedMeanwhile);
        EXPECT_FALSE(enabledMeanwhile);
        EXPECT_EQ(w.messages.shown, c.messages);
        EXPECT_EQ(sms->isEnabled(), c.enabledAfter);
        EXPECT_EQ(sms->text(), c.caption);
        // The request count grows by exactly one per case, which shows the press made during the
        // wait sent nothing.
        EXPECT_EQ(publisherRequests("/api/user/sendsms"), ++requests);
    }
    // Neither SMS request logs anyone in, so the window stays in phone login mode.
    EXPECT_TRUE(w.app.accounts().phoneLogin());
    smsCode(QStringLiteral("13800138000"));
}

TEST_F(LoginTest, ASubAccountPickStartsTheGameAndClosingTheDialogEndsTheSequence)
{
    StandInClient client(place.gameDir);
    place.writeDataFile(false);
    Window w(place, publisher);
    w.pickServer();

    // The dialog is modal and comes up after the login's answer: a timer waits for it and acts
    // in it once.
    QStringList listed;
    // The dialog is modal, so code after login() would run only once it closes. A timer parented
    // to the form polls every 10 ms for the active modal widget. On finding it, the timer stops,
    // schedules its own deletion, records the list items into listed, and runs act once.
    const auto inDialog = [&](std::function<void(QDialog *)> act) {
        auto *poll = new QTimer(w.form);
        QObject::connect(poll, &QTimer::timeout, [poll, &listed, act] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll->stop();
            poll->deleteLater();
            auto *list = dialog->findChild<QListWidget *>(QStringLiteral("ListBox1"));
            listed.clear();
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            act(dialog);
        });
        poll->start(10);
    };

    // Closed without a pick: no new login, nothing started, logged out.
    inDialog([](QDialog *d) { d->reject(); });
    w.login(QStringLiteral("veteran"), QStringLiteral("demo123"));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("战士小号"), QStringLiteral("法师小号")}));
    EXPECT_EQ(w.exits, 0);
    EXPECT_TRUE(w.globals.g_sUserId.isEmpty());
    EXPECT_TRUE(w.messages.shown.isEmpty()) << w.messages.shown.join(u'\n').toStdString();
    EXPECT_EQ(remembered(w), QStringList{QStringLiteral("veteran")});

    inDialog([](QDialog *d) {
        auto *list = d->findChild<QListWidget *>(QStringLiteral("ListBox1"));
        // Row 1 is the second listed sub-account. The environment below carries its user id and
        // name rather than the veteran's.
        list->setCurrentRow(1);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    // Clicking start logs in again with the fields still set from the earlier login, and the
    // poller picks in the dialog that opens.
    QTest::mouseClick(w.start(), Qt::LeftButton);
    EXPECT_EQ(w.exits, 1);
    const json report = client.report();
    ASSERT_TRUE(report.is_object());
    const json env = report["env"]["content"];
    secrets << QByteArray::fromStdString(env.value("token", std::string()));
    EXPECT_EQ(env["user_id"], "40042");
    EXPECT_EQ(env["user_name"], "老兵");
    // No modal dialog may remain open once the game has started.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(LoginTest, RememberedAccountsInTheAccountBox)
{
    // Logs in three times without any start (exits stays 0), which only fills the account list.
    place.writeDataFile(true);
    auto w = std::make_unique<Window>(place, publisher);
    w->pickServer();
    TuCombobox *box = w->accountBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEditable());

    // Box ticked for the first account, not for the second; the third differs only in case.
    w->remember()->setChecked(true);
    w->login(QStringLiteral("minor"), QStringLiteral("demo123"));
    w->globals.g_sUserId.clear();
    w->remember()->setChecked(false);
    w->login(QStringLiteral("pending"), QStringLiteral("demo123"));
    w->globals.g_sUserId.clear();
    w->remember()->setChecked(true);
    w->login(QStringLiteral("Demo"), QStringLiteral("demo123"));
    // "Demo" is remembered as its own entry after the other two, in login order.
    EXPECT_EQ(remembered(*w),
              (QStringList{QStringLiteral("minor"), QStringLiteral("pending"), QStringLiteral("Demo")}));
    EXPECT_EQ(w->exits, 0);

    // The launcher again: the box lists them and shows the last account with its password.
    w.reset();
    w = std::make_unique<Window>(place, publisher);
    box = w->accountBox();
    EXPECT_EQ(accountItems(box),
              (QStringList{QStringLiteral("minor"), QStringLiteral("pending"), QStringLiteral("Demo")}));
    EXPECT_EQ(box->currentText(), QStringLiteral("Demo"));
    // The last account was logged in with the box ticked, so the new window restores its password
    // and the ticked box.
    EXPECT_EQ(w->password()->text(), QStringLiteral("demo123"));
    EXPECT_TRUE(w->remember()->isChecked());

    // Picking an account from the list brings its password and box state along.
    const struct {
        int index;
        const char *password;
        bool ticked;
    } picks[] = {{1, "", false}, {0, "demo123", true}};
    for (const auto &p : picks) {
        box->setCurrentIndex(p.index);
        // setCurrentIndex does not emit activated, so the signal is sent by hand, as a user's pick
        // would send it.
        Q_EMIT box->activated(p.index);
        EXPECT_EQ(box->currentText(), box->itemText(p.index));
        EXPECT_EQ(w->password()->text(), QString::fromLatin1(p.password)) << p.index;
        EXPECT_EQ(w->remember()->isChecked(), p.ticked) << p.index;
    }

    // Placeholder rules: leaving the box empty shows the hint in its grey; entering it turns
    // the lettering black and leaves the text alone.
    w->form->activateWindow();
    QApplication::setActiveWindow(w->form);
    const auto colour = [&] { return box->lineEdit()->palette().color(QPalette::Text); };
    box->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(colour(), QColor(Qt::black));
    box->lineEdit()->selectAll();
    QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    EXPECT_TRUE(w->password()->text().isEmpty());
    w->password()->setFocus();
    QApplication::processEvents();
    // The hint begins with a space, and the box shows it as its own text once focus leaves it
    // empty.
    EXPECT_EQ(box->currentText(), QStringLiteral(" 用户名/邮箱/手机号"));
    EXPECT_EQ(colour(), QColor(208, 204, 194));
    box->setFocus();
    QApplication::processEvents();
    // Focusing the box again keeps the hint text but turns the lettering black.
    EXPECT_EQ(box->currentText(), QStringLiteral(" 用户名/邮箱/手机号"));
    EXPECT_EQ(colour(), QColor(Qt::black));

    // Deleting the current account: asked first; "no" keeps everything.
    box->setCurrentIndex(0);
    Q_EMIT box->activated(0);
    auto *forget = w->control<TuDwonDropButton>("BtnForget");
    w->messages.answer = false;
    QTest::mouseClick(forget, Qt::LeftButton);
    // The forget button asks first. messages.answer supplies the reply.
    EXPECT_EQ(w->messages.shown, QStringList{QStringLiteral("清除提示！|是否删除当前的账号信息！")});
    EXPECT_EQ(remembered(*w).size(), 3);
    EXPECT_EQ(box->count(), 3);
    w->messages.answer = true;
    QTest::mouseClick(forget, Qt::LeftButton);
    // Deleting removes the current account, "minor" at index 0, from both the store and the box.
    // The box then shows the hint, and the password and tick are cleared.
    EXPECT_EQ(remembered(*w), (QStringList{QStringLiteral("pending"), QStringLiteral("Demo")}));
    EXPECT_EQ(accountItems(box), (QStringList{QStringLiteral("pending"), QStringLiteral("Demo")}));
    EXPECT_EQ(box->currentText(), QStringLiteral(" 用户名/邮箱/手机号"));
    EXPECT_EQ(colour(), QColor(208, 204, 194));
    EXPECT_TRUE(w->password()->text().isEmpty());
    EXPECT_FALSE(w->remember()->isChecked());
}

TEST_F(LoginTest, AnUnreadableAccountDocumentLeavesAnEmptyListAndTheWindowWorking)
{
    place.writeDataFile(true);
    const struct {
        const char *what;
        QByteArray value;
    } cases[] = {
        {"not hexadecimal", "zz-not-hex"},
        {"not JSON after deciphering", "00112233445566778899AABBCCDDEEFF"},
    };
    // A first run leaves the settings naming the default account.
    {
        Window first(place, publisher);
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir().mkpath(place.gameDir + QStringLiteral("ZelQarix/ini"));
        QFile ini(place.gameDir + QStringLiteral("ZelQarix/ini/launcher.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Only the pams value under this group is replaced. The rest of the file from the first
        // run is gone, since the file is rewritten whole.
        ini.write("[UerID]\npams=" + c.value + "\n");
        ini.close();
        Window w(place, publisher);
        // An undecodable value gives an empty account box and no message.
        EXPECT_EQ(w.accountBox()->count(), 0);
        EXPECT_TRUE(w.messages.shown.isEmpty());
        w.pickServer();
        w.login(QStringLiteral("minor"), QStringLiteral("demo123"));
        // Login still reaches the publisher, which is shown by the minor refusal coming back.
        EXPECT_EQ(w.messages.shown, QStringList{QStringLiteral("实名认证|您的账号为未成年人,不能登陆游戏")});
    }
}
