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
#include "support/TestEnvironment.h"
#include "shell/ui/controls/TuCombobox.h"
#include "shell/ui/controls/TuEdit.h"
#include "shell/ui/controls/TuImageButton.h"
#include "shell/ui/controls/TuLable.h"
#include "shell/ui/controls/TuMemoryPwCheckBox.h"
#include "shell/ui/controls/TuPhoneBtn.h"
#include "shell/ui/controls/TuTreeView.h"

#include "launch/StandInClient.h"
#include "support/AccountPublisher.h"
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

using account_publisher::deploymentFor;
using account_publisher::httpRequest;
using account_publisher::json;
using account_publisher::kAppKey;
using account_publisher::publisherConfig;
using account_publisher::typeInto;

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

struct Window {
    zel::Globals globals;
    zel::Deployment deployment;
    RecordingMessages messages;
    qint64 clockMs = 4'294'000'000; // what the SMS countdown reads: near where a 32-bit tick count wraps
    zel::TuClientApp app;
    zel::TSplashForm_Login_ZelK9 splash{QStringLiteral("测试登陆器")};
    zel::TMainForm *form;
    QStringList opened;
    int exits = 0;

    zel::LauncherEnvironment environment(const Place &place)
    {
        zel::LauncherEnvironment env = TestEnvironment(place.dataFile, globals.g_sAppTitle, deployment);
        env.clock = [this] { return clockMs; };
        return env;
    }

    Window(const Place &place, const PublisherProcess &publisher)
        : globals(globalsFor(place)), deployment(deploymentFor(publisher)),
          app(globals, environment(place), messages),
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
        app.EndCheckVer();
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
    static void type(QLineEdit *edit, const QString &text) { typeInto(edit, text); }
    void login(const QString &name, const QString &pw)
    {
        type(account() ? static_cast<QLineEdit *>(account()) : accountBox()->lineEdit(), name);
        type(password(), pw);
        QTest::mouseClick(start(), Qt::LeftButton);
    }
};

// The log file in the test's own folders, searched for secrets at the test's end.
class LoggedTest : public account_publisher::LoggedTest {
protected:
    QString logFile() const override { return place.logFile; }

    Place place;
};

} // namespace login_window
