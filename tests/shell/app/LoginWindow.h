#pragma once

// The launcher's window built from a small skin against a running zel-publisher: its account
// client points at the publisher, its server tree holds one server behind the publisher's gate,
// and its game directory (with a blank in the name) holds the stand-in game client. Everything
// the launcher logs goes to a file that is searched for secrets when the test ends.

#include "core/FormStream.h"
#include "core/FormText.h"
#include "core/Log.h"
#include "shell/DataFile.h"
#include "shell/DataFileWriter.h"
#include "shell/app/AccountPanel.h"
#include "shell/app/MainWindow.h"
#include "shell/app/MessagePresenter.h"
#include "shell/app/SplashWindow.h"
#include "shell/app/TuClientApp.h"
#include "shell/ui/controls/TuCombobox.h"
#include "shell/ui/controls/TuEdit.h"
#include "shell/ui/controls/TuImageButton.h"
#include "shell/ui/controls/TuLable.h"
#include "shell/ui/controls/TuMemoryPwCheckBox.h"
#include "shell/ui/controls/TuPhoneBtn.h"
#include "shell/ui/controls/TuTreeView.h"

#include "launch/StandInClient.h"
#include "support/OwnTempFolder.h"
#include "support/PublisherProcess.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace login_window {

using json = nlohmann::json;

inline const char kAppKey[] = "window-login-app-key";

inline json publisherConfig()
{
    return json::parse(R"({
      "appKey": "window-login-app-key",
      "accounts": [
        {"username": "demo", "password": "demo123", "uid": "10001", "age_status": 2},
        {"username": "Demo", "password": "demo123", "uid": "10009", "age_status": 3},
        {"username": "minor", "password": "demo123", "uid": "10002", "age_status": 3},
        {"username": "newbie", "password": "demo123", "uid": "10003", "age_status": 0, "phone": "13800138000"},
        {"username": "pending", "password": "demo123", "uid": "10005", "age_status": 1},
        {"username": "veteran", "password": "demo123", "uid": "10004", "age_status": 2,
         "ext": {"uid": "10004", "username": "老兵", "extra_param": "", "user_birthday": "1990-01-01",
                 "user_certification": "1",
                 "small_list": [{"small_id": 40041, "nickname": "战士小号"}, {"small_id": 40042, "nickname": "法师小号"}]}}
      ],
      "gates": [{"name": "s1"}]
    })");
}

inline QByteArray httpRequest(const QString &url, const QByteArray *postBody = nullptr)
{
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = postBody ? nam.post(request, *postBody) : nam.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

struct RecordingMessages : zel::MessagePresenter {
    QStringList shown;
    bool answer = false;
    void inform(const QString &caption, const QString &text, bool) override
    {
        shown << caption + u'|' + text;
    }
    bool ask(const QString &caption, const QString &text) override
    {
        shown << caption + u'|' + text;
        return answer;
    }
};

// The account area either as an account edit (as the demo skin has it) or as the account combo
// box with its delete button.
inline QString skinText(bool accountBox)
{
    QString account =
        accountBox ? QStringLiteral("  object CmbAccount: TuCombobox\n"
                                    "    Left = 700\n    Top = 400\n    Width = 200\n    Height = 28\n  end\n"
                                    "  object BtnForget: TuDwonDropButton\n"
                                    "    Left = 905\n    Top = 400\n    Width = 20\n    Height = 28\n  end\n")
                   : QStringLiteral("  object EditAccount: TuIDEdit\n"
                                    "    Left = 700\n    Top = 400\n    Width = 200\n    Height = 28\n"
                                    "    HelpText = #36134#21495\n  end\n");
    return QStringLiteral("object MainForm: TMainForm\n  ClientWidth = 977\n  ClientHeight = 656\n"
                          "  object TreeServers: TuTreeView\n    Left = 400\n    Top = 120\n    Width = "
                          "240\n    Height = 300\n  end\n"
                          "  object BtnStart: TuStartBtton\n    Left = 700\n    Top = 560\n    Width = 180\n "
                          "   Height = 60\n  end\n"
                          "  object BtnRegister: TuRegisterButton\n    Left = 700\n    Top = 520\n    Width "
                          "= 60\n    Height = 24\n  end\n"
                          "  object LblStatus: TuInfLable\n    Left = 20\n    Top = 620\n    Width = 600\n   "
                          " Height = 20\n  end\n"
                          "  object ChkRemember: TuMemoryPwCheckBox\n    Left = 700\n    Top = 480\n    "
                          "Width = 90\n    Height = 20\n"
                          "    Caption = #35760#20303#23494#30721\n  end\n")
           + account
           + QStringLiteral(
               "  object EditPassword: TuPWEdit\n    Left = 700\n    Top = 440\n    Width = 200\n    Height "
               "= 28\n  end\n"
               "  object BtnSms: TuPhoneBtn\n    Left = 910\n    Top = 440\n    Width = 60\n    Height = 28\n"
               "    Caption = #33719#21462\n  end\n"
               "  object CmbSpeed: TuXnCombobox\n    Left = 260\n    Top = 560\n    Width = 100\n    Height "
               "= 22\n  end\n"
               "end\n");
}

// Folders that outlive one window, so that a second window is the launcher started again.
struct Place {
    QTemporaryDir root;
    QString dataFile = root.filePath(QStringLiteral("install/ZelLogin.dat"));
    // Native, with a trailing separator.
    QString gameDir = root.filePath(QStringLiteral("Game Dir")) + u'/';
    QString logFile = root.filePath(QStringLiteral("zellogin.log"));
    // The launcher's settings file lies in the temporary folder.
    OwnTempFolder temp;

    Place()
    {
        QDir(root.path()).mkpath(QStringLiteral("install"));
        // An installed game: the remembered accounts live in its ini folder.
        QDir(root.path()).mkpath(QStringLiteral("Game Dir/ZelQarix/ini"));
    }

    void writeDataFile(bool accountBox) const
    {
        zel::DataFileContent content;
        content.record.sTitle = QStringLiteral("测试登陆器");
        content.record.sAppName = QStringLiteral("ZelLogin.exe");
        content.record.appid = 1001;
        content.record.sGameId = QStringLiteral("7");
        content.record.sAppKey = QString::fromLatin1(kAppKey);
        content.record.Promoter = 3;
        content.skin = zel::WriteComponentStream(zel::ParseTextForm(skinText(accountBox)));
        QFile file(dataFile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(zel::BuildDataFile(content));
    }
    static QString windowsText(QString path) { return path.replace(u'/', u'\\'); }
};

inline zel::Globals globalsFor(const Place &place)
{
    zel::Globals g;
    g.g_sAppTitle = QStringLiteral("测试登陆器");
    g.g_sFenPath = Place::windowsText(place.gameDir);
    g.sLauncherDir = Place::windowsText(place.root.filePath(QStringLiteral("install")) + u'/');
    return g;
}

inline zel::Deployment deploymentFor(const PublisherProcess &publisher)
{
    zel::Deployment d = zel::Deployment::Defaults();
    d.accountApi = publisher.url() + u'/';
    d.ipEcho = publisher.url();
    return d;
}

struct Window {
    zel::Globals globals;
    zel::Deployment deployment;
    RecordingMessages messages;
    zel::TuClientApp app;
    zel::TSplashForm_Login_ZelK9 splash{QStringLiteral("测试登陆器")};
    zel::TMainForm *form;
    QStringList opened;
    int exits = 0;

    Window(const Place &place, const PublisherProcess &publisher)
        : globals(globalsFor(place)), deployment(deploymentFor(publisher)),
          app(globals, deployment, messages, place.dataFile, zel::TuClientApp::Bounds{}),
          form(new zel::TMainForm(globals, &app, &splash, &splash))
    {
        zel::DataFile dataFile(place.dataFile);
        form->LoadFromSkinData(dataFile);
        app.setUrlOpener([this](const QUrl &url) { opened << url.toString(); });
        app.accounts().setLauncherExit([this] { ++exits; });
        app.CreateGameSdk(1001, QString::fromLatin1(kAppKey), 7, 3);
        zel::TSrvlist &list = app.serverInfo().Srvlist;
        list.FgmPcResURL = QStringLiteral("http://gm.res/");
        list.FgmResVerWin = QStringLiteral("g9");
        list.FresURL_win = QStringLiteral("http://res/");
        list.FresVerPc = QStringLiteral("r3");
        // The start-up sequence's order: settings with the remembered accounts, then the servers.
        app.ReadSettings();
        app.FAtCheckVer = false;
        zel::TServerItem &server = app.serverInfo().ServerList.Add();
        server.GroupName = QStringLiteral("电信");
        server.DisplayName = QStringLiteral("苍月岛");
        server.Srvid = QStringLiteral("5");
        server.Host = QStringLiteral("127.0.0.1");
        server.Port = publisher.gatePort("s1");
        server.ResHost = QStringLiteral("res.local");
        server.ResPort = 8080;
        app.serverView().FillResolutionList();
        app.serverView().FillSpeedList();
        app.FillView();
        form->activateWindow();
        QApplication::setActiveWindow(form);
    }

    template <typename T> T *control(const char *name) const
    {
        return form->findChild<T *>(QString::fromLatin1(name));
    }
    zel::TuEdit *account() const { return control<zel::TuEdit>("EditAccount"); }
    zel::TuEdit *password() const { return control<zel::TuEdit>("EditPassword"); }
    zel::TuCombobox *accountBox() const { return control<zel::TuCombobox>("CmbAccount"); }
    zel::TuMemoryPwCheckBox *remember() const { return control<zel::TuMemoryPwCheckBox>("ChkRemember"); }
    zel::TuStartBtton *start() const { return control<zel::TuStartBtton>("BtnStart"); }
    QString status() const { return control<zel::TuInfLable>("LblStatus")->text(); }

    // Clicks the server in the tree and waits until its gate answered.
    void pickServer()
    {
        auto *tree = control<zel::TuTreeView>("TreeServers");
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->topLevelItem(0)->child(0)).center());
        waitUntil([&] { return status() == QStringLiteral("服务器状态良好"); });
        ASSERT_EQ(status(), QStringLiteral("服务器状态良好"));
    }
    // The fastest download choice, as the player picks it in its box.
    void pickSpeed(int index)
    {
        auto *speed = control<QComboBox>("CmbSpeed");
        ASSERT_GT(speed->count(), index);
        speed->setCurrentIndex(index);
        Q_EMIT speed->activated(index);
    }
    // Key by key; letters that have no key (Chinese) arrive as typed text.
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::KeyAction::Click, edit, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }
    void login(const QString &name, const QString &pw)
    {
        type(account() ? static_cast<QLineEdit *>(account()) : accountBox()->lineEdit(), name);
        type(password(), pw);
        QTest::mouseClick(start(), Qt::LeftButton);
    }
};

// Attaches the log file for a test's whole life and, at its end, looks for every secret the
// test handed in.
class LoggedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sink = zel::FileLogSink::open(place.logFile);
        ASSERT_TRUE(sink);
        zel::SetLogSink(sink);
    }
    void TearDown() override
    {
        zel::SetLogSink(nullptr);
        sink.reset();
        QFile log(place.logFile);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        EXPECT_FALSE(text.isEmpty()) << "the log was not written";
        secrets << kAppKey << "demo123";
        for (const QByteArray &secret : std::as_const(secrets))
            if (!secret.isEmpty()) {
                EXPECT_FALSE(text.contains(secret)) << "the log carries " << secret.toStdString();
            }
    }
    QString smsCode(const QString &phone)
    {
        const json answer = json::parse(
            httpRequest(publisher.url() + QStringLiteral("/__admin/sms?phone=") + phone).toStdString(),
            nullptr, false);
        const QString code = QString::fromStdString(answer.value("code", std::string()));
        secrets << code.toUtf8();
        return code;
    }

    // How many requests for path the publisher has logged so far. The publisher answers one
    // request after the other, so once a marker request of our own shows in its log, every
    // request before it does too.
    qsizetype publisherRequests(const char *path)
    {
        const QString marker = QStringLiteral("/__admin/marker-%1").arg(++markers);
        httpRequest(publisher.url() + marker);
        waitUntil([&] {
            publisherLog += publisher.process().readAllStandardError();
            return publisherLog.contains(marker.toUtf8() + ' ');
        });
        EXPECT_TRUE(publisherLog.contains(marker.toUtf8() + ' ')) << publisherLog.toStdString();
        return publisherLog.count("REQ " + QByteArray(path) + ' ');
    }

    Place place;
    std::shared_ptr<zel::FileLogSink> sink;
    QList<QByteArray> secrets;
    PublisherProcess publisher{publisherConfig()};
    QByteArray publisherLog;
    int markers = 0;
};

} // namespace login_window
