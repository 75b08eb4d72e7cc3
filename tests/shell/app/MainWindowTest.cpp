/*
 * Tests the launcher's main window as it is built from a skin stored in a data file, and how that
 * window is wired to the client app's account, server, news and status parts. Installation turns a
 * skin text into a component stream, adds a PNG background to ImgBack, and writes the data file
 * into a temporary folder. Window then builds the app and the form over that file and loads the
 * skin. Each test drives the controls directly or through the app, and checks the widgets, the
 * globals or the messages recorded by RecordingMessages. The start-up guard means server picks
 * count only after EndCheckVer.
 */
#include "shell/app/MainWindow.h"
#include "account/ui/TFrmPhoneRegAccount.h"
#include "core/FormStream.h"
#include "core/FormText.h"
#include "core/GraphicPayload.h"
#include "shell/DataFile.h"
#include "shell/DataFileWriter.h"
#include "shell/app/AccountPanel.h"
#include "shell/app/MessagePresenter.h"
#include "shell/app/SplashWindow.h"
#include "shell/app/TuClientApp.h"
#include "shell/ui/SkinBuilder.h"
#include "shell/ui/controls/TuCombobox.h"
#include "shell/ui/controls/TuEdit.h"
#include "shell/ui/controls/TuImage.h"
#include "shell/ui/controls/TuImageButton.h"
#include "shell/ui/controls/TuLable.h"
#include "shell/ui/controls/TuMemoryPwCheckBox.h"
#include "shell/ui/controls/TuPhoneBtn.h"
#include "shell/ui/controls/TuProgressBar.h"
#include "shell/ui/controls/TuSwitch.h"
#include "shell/ui/controls/TuTreeView.h"
#include "shell/ui/dialogs/TFrmSetting.h"

#include "support/OwnTempFolder.h"
#include "support/TestEnvironment.h"
#include "support/PublisherProcess.h"
#include "support/WaitUntil.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using namespace zel;

namespace {

// Stands in for the message boxes: every inform and ask appends "caption|text" in call order, so
// an empty caption gives entries that start with '|'.
struct RecordingMessages : MessagePresenter {
    QStringList shown;
    bool answer = false;
    void inform(const QString &caption, const QString &text, bool) override
    {
        shown << caption + u'|' + text;
    }
    bool ask(const QString &caption, const QString &text) override
    {
        shown << caption + u'|' + text;
        // ask never shows anything; the test picks the player's answer beforehand through this
        // field.
        return answer;
    }
};

// Makes a 40x30 fully transparent PNG with one opaque 20x10 rectangle covering x 10..29 and y
// 10..19. So pixel (2,2) has alpha 0 and pixel (15,15) has the art colour, which the picture
// checks rely on.
QByteArray pngWithAlpha()
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(10, 10, 20, 10, QColor(200, 150, 50));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Every direct child object of MainForm becomes one component, 18 in all, which is the count
// TheSkinIsWiredToTheController expects.
const char *const kSkin = R"(object MainForm: TMainForm
  ClientWidth = 977
  ClientHeight = 656
  object ImgBack: TuImage
    Left = 0
    Top = 0
    Width = 977
    Height = 656
  end
  object TreeServers: TuTreeView
    Left = 400
    Top = 120
    Width = 240
    Height = 300
  end
  object CmbServers: TuServerCombobox
    Left = 400
    Top = 430
    Width = 240
    Height = 22
  end
  object BtnStart: TuStartBtton
    Left = 700
    Top = 560
    Width = 180
    Height = 60
  end
  object BtnRegister: TuRegisterButton
    Left = 700
    Top = 520
    Width = 60
    Height = 24
  end
  object BtnClose: TuCloseButton
    Left = 940
    Top = 10
    Width = 24
    Height = 24
  end
  object LblStatus: TuInfLable
    Left = 20
    Top = 620
    Width = 600
    Height = 20
    Caption = 'skin caption'
  end
  object BarFile: TuCurProgressBar
    Left = 20
    Top = 600
    Width = 600
    Height = 8
  end
  object BarAll: TuAllProgressBar
    Left = 20
    Top = 610
    Width = 600
    Height = 8
  end
  object ChkRemember: TuMemoryPwCheckBox
    Left = 700
    Top = 480
    Width = 90
    Height = 20
    Caption = #35760#20303#23494#30721
    checked = True
  end
  object EditAccount: TuIDEdit
    Left = 700
    Top = 400
    Width = 200
    Height = 28
    HelpText = #36134#21495
  end
  object EditPassword: TuPWEdit
    Left = 700
    Top = 440
    Width = 200
    Height = 28
  end
  object BtnHome: TuURLButton
    Left = 20
    Top = 20
    Width = 60
    Height = 24
    URL = 'http://home.example/'
    URLKind = ukHomePage
  end
  object BtnCustom: TuURLButton
    Left = 90
    Top = 20
    Width = 60
    Height = 24
    URL = 'http://custom.example/'
    URLKind = ukCustom
  end
  object BtnSms: TuPhoneBtn
    Left = 910
    Top = 400
    Width = 60
    Height = 28
    Caption = #33719#21462
  end
  object SwFull: TuSwitch
    Left = 20
    Top = 560
    Width = 100
    Height = 24
  end
  object CmbResolution: TuResolutionCombobox
    Left = 140
    Top = 560
    Width = 100
    Height = 22
  end
  object CmbSpeed: TuXnCombobox
    Left = 260
    Top = 560
    Width = 100
    Height = 22
  end
end
)";

// A launcher folder with a data file made from a skin text (and a background picture).
struct Installation {
    // The folder and the data file in it are deleted together with the Installation.
    QTemporaryDir dir;
    QString dataFile;

    explicit Installation(const QString &skinText = QString::fromUtf8(kSkin), int cutSkinAt = -1)
        : dataFile(dir.filePath(QStringLiteral("ZelLogin.dat")))
    {
        FormObject skin = ParseTextForm(skinText);
        // Only the form's direct children are searched. The binary picture is added after parsing,
        // so the skin text itself never holds image bytes.
        for (FormObject &child : skin.children)
            if (child.name == QStringLiteral("ImgBack"))
                child.properties.append(
                    {QStringLiteral("Picture.Data"),
                     FormValue::fromBinary(EncodeGraphicPayload(GraphicLayout::Picture, pngWithAlpha()))});
        DataFileContent content;
        content.record.sTitle = QStringLiteral("测试登陆器");
        content.record.sAppName = QStringLiteral("ZelLogin.exe");
        content.skin = WriteComponentStream(skin);
        // A cut length of 0 or more shortens the component stream to simulate a damaged skin; the
        // default -1 keeps it whole.
        if (cutSkinAt >= 0)
            content.skin.truncate(cutSkinAt);
        QFile file(dataFile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(BuildDataFile(content));
    }
};

// Members are constructed in declaration order. installation, globals, deployment, messages and
// clockMs must all come before app, because environment() and the app constructor read them.
struct Window {
    OwnTempFolder temp;
    Installation installation;
    Globals globals;
    Deployment deployment = Deployment::Defaults();
    RecordingMessages messages;
    // Tests move this value by hand, and the environment's clock lambda reads it through this, so
    // elapsed time is fully controlled.
    qint64 clockMs = 0;
    TuClientApp app;
    TSplashForm_Login_ZelK9 splash{QStringLiteral("测试登陆器")};
    TMainForm *form;

    explicit Window(const QString &skin = QString::fromUtf8(kSkin), int cut = -1)
        : installation(skin, cut), app(globals, environment(), messages),
          form(new TMainForm(globals, &app, &splash, &splash))
    {
        // Connected before the skin loads, so a damage report raised while loading reaches the
        // recorded messages with an empty caption.
        QObject::connect(form, &TMainForm::skinDamaged, form,
                         [this](const QString &m) { messages.inform(QString(), m, true); });
        DataFile dataFile(installation.dataFile);
        form->LoadFromSkinData(dataFile);
    }

    LauncherEnvironment environment()
    {
        LauncherEnvironment env = TestEnvironment(installation.dataFile, globals.g_sAppTitle, deployment);
        env.clock = [this] { return clockMs; };
        return env;
    }

    template <typename T> T *control(const char *name) const
    {
        return form->findChild<T *>(QString::fromLatin1(name));
    }
};

TEST(MainWindow, TheSkinIsWiredToTheController)
{
    Window w;
    EXPECT_TRUE(w.form->SkinLoaded);
    EXPECT_TRUE(w.form->skinProblems().isEmpty()) << w.form->skinProblems().join(u'\n').toStdString();
    // 18 is the number of child objects in kSkin.
    EXPECT_EQ(w.form->components().size(), 18);
    EXPECT_EQ(w.form->size(), QSize(977, 656));

    EXPECT_FALSE(w.control<TuStartBtton>("BtnStart")->isEnabled());
    EXPECT_FALSE(w.control<TuRegisterButton>("BtnRegister")->isEnabled());
    EXPECT_TRUE(w.control<TuCloseButton>("BtnClose")->isEnabled());
    for (const char *bar : {"BarFile", "BarAll"}) {
        auto *b = w.control<QProgressBar>(bar);
        EXPECT_EQ(b->minimum(), 0);
        // A 0..0 range is Qt's busy-indicator state for a progress bar.
        EXPECT_EQ(b->maximum(), 0);
    }
    // The skin text sets checked = True, yet the box is expected to start unchecked after loading.
    EXPECT_FALSE(w.control<TuMemoryPwCheckBox>("ChkRemember")->isChecked());
    EXPECT_EQ(w.app.accounts().rememberBox(), w.control<TuMemoryPwCheckBox>("ChkRemember"));
    EXPECT_TRUE(w.control<TuInfLable>("LblStatus")->text().isEmpty());
    EXPECT_EQ(w.app.accounts().accountEdit(), w.control<TuEdit>("EditAccount"));
    EXPECT_EQ(w.app.accounts().passwordEdit(), w.control<TuEdit>("EditPassword"));
    EXPECT_EQ(w.app.accounts().phoneButton(), w.control<TuPhoneBtn>("BtnSms"));
    EXPECT_EQ(SkinHint(w.app.accounts().phoneButton()), QStringLiteral("获取"));
    // The resolution button opens and closes the skin's resolution list; a speed picked is kept.
    w.app.serverView().FillResolutionList();
    w.app.serverView().FillSpeedList();
    auto *resolutions = w.control<TuResolutionCombobox>("CmbResolution");
    w.app.ToggleResolutionList();
    EXPECT_TRUE(resolutions->view()->isVisible());
    w.app.ToggleResolutionList();
    EXPECT_FALSE(resolutions->view()->isVisible());
    auto *speeds = w.control<TuXnCombobox>("CmbSpeed");
    speeds->setCurrentIndex(1);
    // QComboBox emits activated only for user picks, not on setCurrentIndex, so the test emits it
    // as a player's choice would.
    Q_EMIT speeds->activated(1);
    EXPECT_EQ(w.globals.g_nXnTask, 1);
    EXPECT_EQ(w.control<QComboBox>("CmbServers")->placeholderText(), QStringLiteral("请点击选择游戏..."));
    // Only the page kinds are recorded.
    EXPECT_EQ(w.app.news().homePage(), QStringLiteral("http://home.example/"));
    // BtnCustom's ukCustom URL fills neither the pay page nor the contact page.
    EXPECT_TRUE(w.app.news().payPage().isEmpty());
    EXPECT_TRUE(w.app.news().contactPage().isEmpty());
    // Without a settings file the game starts full screen: the switch is off.
    EXPECT_EQ(w.control<TuSwitch>("SwFull")->state(), TuSwitch::tssOff);

    // The offscreen screen is true colour: the picture moves to the splash window.
    auto *back = w.control<TuImage>("ImgBack");
    ASSERT_TRUE(w.form->g_bTrueColor32);
    // The picture is hidden on the main form; the splash grab below shows where it went.
    EXPECT_FALSE(back->isVisibleTo(w.form));
    EXPECT_EQ(SkinTag(back), 9999);
    const QImage splash = w.splash.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // (2,2) lies outside the opaque rectangle, so the splash keeps the PNG's transparency; (15,15)
    // lies inside it.
    EXPECT_EQ(qAlpha(splash.pixel(2, 2)), 0);
    EXPECT_EQ(splash.pixelColor(15, 15), QColor(200, 150, 50));
    EXPECT_EQ(w.splash.geometry(), w.form->geometry());
}

// The picture goes to the splash window, which blends its alpha, only where the main window is
// see-through by its colour key; on an opaque main window the splash is hidden behind it, so the
// picture stays where the player sees it.
TEST(MainWindow, PicturesMoveToTheSplashOnlyBehindAColourKey)
{
    // One row per skin variant. Form lines go right after the MainForm header and image lines
    // right after the ImgBack header, so each becomes a property of that object. Only the default
    // and the matching colour key move the picture, and a hidden image shows on neither window.
    const struct {
        const char *formLines;
        const char *imageLines;
        bool onSplash;
        bool onMainWindow;
    } cases[] = {
        {"", "", true, false},
        {"  TransparentColor = False\n", "", false, true},
        {"  Color = clBlack\n", "", false, true},
        {"  Color = clBlack\n  TransparentColorValue = clBlack\n", "", true, false},
        {"", "    Visible = False\n", false, false},
    };
    const QColor art(200, 150, 50);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.formLines) + c.imageLines);
        QString skin = QString::fromUtf8(kSkin);
        const QString form = QStringLiteral("object MainForm: TMainForm\n");
        const QString image = QStringLiteral("  object ImgBack: TuImage\n");
        // Insertion points are found with indexOf on each call, so the two inserts do not disturb
        // each other's position.
        skin.insert(skin.indexOf(image) + image.size(), QString::fromUtf8(c.imageLines));
        skin.insert(skin.indexOf(form) + form.size(), QString::fromUtf8(c.formLines));
        Window w(skin);
        ASSERT_TRUE(w.form->g_bTrueColor32);
        auto *back = w.control<TuImage>("ImgBack");
        EXPECT_EQ(SkinTag(back) == 9999, c.onSplash);
        EXPECT_EQ(back->isVisibleTo(w.form), c.onMainWindow);
        const QImage splash = w.splash.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage main = w.form->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(splash.pixelColor(15, 15) == art, c.onSplash);
        EXPECT_EQ(main.pixelColor(15, 15) == art, c.onMainWindow);
    }
}

TEST(MainWindow, StatusLineColoursAndProgress)
{
    Window w;
    auto *status = w.control<TuInfLable>("LblStatus");
    const struct {
        TMessageType type;
        QColor colour;
    } cases[] = {
        {mtNormal, QColor(0, 255, 0)}, {mtError, QColor(255, 0, 0)}, {mtWaringin, QColor(255, 255, 0)}};
    for (const auto &c : cases) {
        // The status line's colour follows the message type: normal is green, error red and
        // warning yellow.
        w.app.Print(c.type, QStringLiteral("消息"));
        EXPECT_EQ(status->text(), QStringLiteral("消息"));
        EXPECT_EQ(status->palette().color(QPalette::WindowText), c.colour);
    }

    auto *file = w.control<QProgressBar>("BarFile");
    auto *all = w.control<QProgressBar>("BarAll");
    // Compares ratios, not raw values, because the bars' maximum is not fixed at 100 once a file
    // starts.
    const auto filled = [](const QProgressBar *bar) { return double(bar->value()) / bar->maximum(); };
    w.app.ResetAllProgress(2);
    EXPECT_EQ(all->value(), 0);
    w.app.statusLine().OnFileBegin();
    EXPECT_EQ(file->value(), 0);
    EXPECT_GT(file->maximum(), 0);
    // The first argument is the total and the second the amount done; both exceed 32 bits, and
    // 2.5e9 of 5e9 must still read as half.
    w.app.statusLine().OnProgress(5'000'000'000, 2'500'000'000); // past an int
    EXPECT_DOUBLE_EQ(filled(file), 0.5);
    w.app.statusLine().OnFileEnd();
    EXPECT_EQ(file->value(), file->maximum());
    // After ResetAllProgress(2) and one file's end, the overall bar stands at half.
    EXPECT_DOUBLE_EQ(filled(all), 0.5);
    w.app.statusLine().OnEndUpdateItem();
    w.app.statusLine().OnEndUpdateItem();
    EXPECT_DOUBLE_EQ(filled(all), 1.0); // a full bar stays full

    // While a file comes in, its speed and time left follow the message, refreshed at most twice
    // a second; the next message or the file's end stands alone. 1 MiB in two seconds is
    // 512.0 KB/s, and the other 9 MiB take 18 s.
    StatusLine &line = w.app.statusLine();
    // 10 << 20 is 10 MiB, or 10,485,760 bytes.
    line.OnBeginUpdateItem(10 << 20);
    w.app.Print(mtNormal, QStringLiteral("正在更新：a.dat"));
    // No time has passed since the clock reading at 622, so no speed can be shown yet.
    line.OnProgress(10 << 20, 0);
    EXPECT_EQ(status->text(), QStringLiteral("正在更新：a.dat")) << "no figure before a second has passed";
    w.clockMs += 2000;
    line.OnProgress(10 << 20, 1 << 20);
    EXPECT_EQ(status->text(), QStringLiteral("正在更新：a.dat  512.0 KB/s，剩余 00:18"));
    // Only 100 ms have passed since the last refresh, less than the half-second gap, so the
    // figures from 628 stay.
    w.clockMs += 100;
    line.OnProgress(10 << 20, 2 << 20);
    EXPECT_EQ(status->text(), QStringLiteral("正在更新：a.dat  512.0 KB/s，剩余 00:18")) << "not yet refreshed";
    // 400 ms more makes 500 ms since the refresh at 628 and 2.5 s since the start, so the figures
    // are recomputed.
    w.clockMs += 400;
    line.OnProgress(10 << 20, 2 << 20);
    // 2 MiB in 2.5 s: 819.2 KB/s, 8 MiB left take 10 s.
    EXPECT_EQ(status->text(), QStringLiteral("正在更新：a.dat  819.2 KB/s，剩余 00:10"));
    w.app.Print(mtNormal, QStringLiteral("更新完成：a.dat"));
    EXPECT_EQ(status->text(), QStringLiteral("更新完成：a.dat"));
    // Progress after a new message and the item's end appends no speed, so the completion text
    // stays as printed.
    w.clockMs += 500;
    line.OnProgress(10 << 20, 3 << 20);
    line.OnEndUpdateItem();
    EXPECT_EQ(status->text(), QStringLiteral("更新完成：a.dat"));
}

TEST(MainWindow, ServerTreeColoursAndTheStartupGuard)
{
    Window w;
    TServerItem &up = w.app.serverInfo().ServerList.Add();
    up.GroupName = QStringLiteral("电信");
    up.DisplayName = QStringLiteral("一区");
    up.Srvid = QStringLiteral("1");
    // Both servers share the group 电信, so the tree shows one top-level node with two children.
    TServerItem &down = w.app.serverInfo().ServerList.Add();
    down.GroupName = QStringLiteral("电信");
    down.DisplayName = QStringLiteral("二区");
    // The inactive server is what gives the red and bold styling below.
    down.Active = false;
    w.app.FillView();

    auto *tree = w.control<TuTreeView>("TreeServers");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    // While the start-up checks run the tree refuses selections, the view's preselection too.
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    // The fill enabled the action buttons.
    EXPECT_TRUE(w.control<TuStartBtton>("BtnStart")->isEnabled());
    EXPECT_TRUE(w.control<TuRegisterButton>("BtnRegister")->isEnabled());

    // Ends the start-up checks; from here on, setCurrentItem is accepted.
    w.app.EndCheckVer();
    QTreeWidgetItem *group = tree->topLevelItem(0);
    tree->setCurrentItem(group->child(1));
    EXPECT_EQ(tree->selectedItems().value(0), group->child(1));

    const auto styled = [&](QTreeWidgetItem *item, bool selected) {
        QStyleOptionViewItem option;
        option.state = selected ? QStyle::State_Selected : QStyle::State_None;
        // itemStyler returns a callable that edits the option in place, just as the tree's
        // delegate would before painting.
        tree->itemStyler()(item, option);
        return option;
    };
    EXPECT_EQ(styled(group, false).palette.color(QPalette::Text), QColor(255, 255, 0));
    EXPECT_EQ(styled(group->child(0), false).palette.color(QPalette::Text), QColor(0, 255, 0));
    const QStyleOptionViewItem selectedDown = styled(group->child(1), true);
    EXPECT_EQ(selectedDown.palette.color(QPalette::HighlightedText), QColor(255, 0, 0));
    EXPECT_EQ(selectedDown.palette.color(QPalette::Highlight), QColor(255, 0, 0));
    EXPECT_TRUE(selectedDown.font.bold());
    EXPECT_FALSE(styled(group->child(0), false).font.bold());
}

TEST(MainWindow, AccountEditHints)
{
    Window w;
    // The form must be shown for setFocus to take effect; processEvents below delivers the focus
    // events that swap the hints.
    w.form->show();
    auto *account = w.control<TuEdit>("EditAccount");
    auto *password = w.control<TuEdit>("EditPassword");
    EXPECT_EQ(account->helpText(), QStringLiteral("账号"));
    account->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(account->hasFocus());
    EXPECT_TRUE(account->helpText().isEmpty());
    password->setFocus();
    QCoreApplication::processEvents();
    // Left empty, the account edit gets its first hint back; the password edit lost its own.
    EXPECT_EQ(account->helpText(), QStringLiteral("账号"));
    EXPECT_TRUE(password->helpText().isEmpty());
    account->setFocus();
    // Once text is typed, focus leaving the edit does not bring the hint back.
    QTest::keyClicks(account, QStringLiteral("zhang"));
    password->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(account->helpText().isEmpty());
    EXPECT_EQ(account->text(), QStringLiteral("zhang"));
}

// The game settings and the phone registration open over the middle of the main window, placed
// by the size they are shown at. The window system's frame around a dialog may shift it by its
// own width.
TEST(MainWindow, DialogsOpenCentredOverTheWindow)
{
    Window w;
    const QPoint middle = w.form->geometry().center();
    const auto expectCentred = [&](const QWidget *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_NE(dialog->windowHandle(), nullptr);
        const QMargins frame = dialog->windowHandle()->frameMargins();
        const QRect area = dialog->geometry();
        const std::string at = QStringLiteral("%1 at %2,%3 size %4x%5, window centre %6,%7")
                                   .arg(QLatin1String(dialog->metaObject()->className()))
                                   .arg(area.x())
                                   .arg(area.y())
                                   .arg(area.width())
                                   .arg(area.height())
                                   .arg(middle.x())
                                   .arg(middle.y())
                                   .toStdString();
        // The allowed gap is the wider frame margin on that axis, plus one pixel for rounding the
        // centre.
        EXPECT_LE(std::abs(area.center().x() - middle.x()), std::max(frame.left(), frame.right()) + 1) << at;
        EXPECT_LE(std::abs(area.center().y() - middle.y()), std::max(frame.top(), frame.bottom()) + 1) << at;
    };
    // Runs from the event loop while ShowGameSetting has the settings dialog open, checks its
    // placement, then closes it with done(2) so the call at 740 returns.
    QTimer::singleShot(0, w.form, [&] {
        auto *setting = w.form->findChild<TFrmSetting *>();
        ASSERT_NE(setting, nullptr);
        expectCentred(setting);
        setting->done(2);
    });
    w.app.ShowGameSetting();
    // The phone registration dialog is checked after the call returns, so it is still open at that
    // point.
    w.app.ShowPhoneRegister();
    expectCentred(w.app.accounts().phoneRegister());
}

TEST(MainWindow, CloseAsksFirst)
{
    Window w;
    // A "no" to the close question must leave the window open.
    w.messages.answer = false;
    w.control<TuCloseButton>("BtnClose")->click();
    EXPECT_EQ(w.messages.shown,
              QStringList{QStringLiteral("|关闭登陆器的同时客户端也将会被关闭，确定关闭吗？")});
    EXPECT_TRUE(w.form->isVisible());
}

TEST(MainWindow, AServerPickReachesTheGate)
{
    // The publisher runs one gate named s1; gatePort gives the port the server item dials.
    PublisherProcess publisher(nlohmann::json::parse(R"({"gates": [{"name": "s1"}]})"));
    Window w;
    // Clears the start-up guard before the fill, so the clicks below are not refused.
    w.app.EndCheckVer();
    TServerItem &server = w.app.serverInfo().ServerList.Add();
    server.GroupName = QStringLiteral("电信");
    server.DisplayName = QStringLiteral("一区");
    server.Srvid = QStringLiteral("7");
    server.Host = QStringLiteral("127.0.0.1");
    server.Port = publisher.gatePort("s1");
    w.app.FillView();
    auto *tree = w.control<TuTreeView>("TreeServers");
    auto *status = w.control<TuInfLable>("LblStatus");

    // A group node is no server.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    // Clicking the group node only asks the player to pick a server; no gate is contacted.
    EXPECT_EQ(status->text(), QStringLiteral("请选择服务器..."));

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)->child(0)).center());
    waitUntil([&] { return status->text() == QStringLiteral("服务器状态良好"); });
    EXPECT_EQ(status->text(), QStringLiteral("服务器状态良好"));
    // The server id comes from the item's Srvid string "7".
    EXPECT_EQ(w.globals.g_nServerId, 7);

    // The combo box's placeholder is no server either.
    auto *combo = w.control<QComboBox>("CmbServers");
    // Index 0 of the server combo box is its placeholder entry, so picking it asks for a server
    // again.
    combo->setCurrentIndex(0);
    Q_EMIT combo->activated(0);
    EXPECT_EQ(status->text(), QStringLiteral("请选择服务器..."));
}

TEST(MainWindow, ADamagedSkinKeepsWhatWasRead)
{
    const QByteArray whole = WriteComponentStream(ParseTextForm(QString::fromUtf8(kSkin)));
    // Cut inside the tree view's properties: the controls before it stay.
    const qsizetype cut = whole.indexOf("TreeServers") + 30;
    Window w(QString::fromUtf8(kSkin), int(cut));
    // Processing events lets the damage report reach the recorded messages before they are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.messages.shown, QStringList{QStringLiteral("|写入皮肤出现异常")});
    EXPECT_TRUE(w.form->SkinLoaded);
    EXPECT_TRUE(w.form->isVisible());
    EXPECT_NE(w.control<TuImage>("ImgBack"), nullptr);
    // BtnStart follows the cut, so it is never created.
    EXPECT_EQ(w.control<TuStartBtton>("BtnStart"), nullptr);
}

TEST(MainWindow, ASkinOfForeignClassesStillGivesAWindow)
{
    // Standard form classes the launcher does not register, beside absurd geometry and a
    // picture that is no image: the message is shown once, the usable controls stay.
    const QString skin = QStringLiteral(
        "object MainForm: TMainForm\n  ClientWidth = 100000\n  ClientHeight = -5\n"
        "  object Button1: TButton\n    Caption = 'OK'\n  end\n"
        "  object Panel1: TPanel\n    object Inner: TuStartBtton\n    end\n  end\n"
        "  object LblStatus: TuInfLable\n    Left = -100000\n    Width = 100000\n  end\n"
        "  object Broken: TuImage\n    Picture.Data = {0A000000544A504547496D616765FFD8FFE000}\n  end\n"
        "end\n");
    // Button1 and Panel1 are classes the launcher does not register, and the TuStartBtton nested
    // in Panel1 is dropped with its parent. Only LblStatus and Broken remain, which gives the 2
    // components below.
    Window w(skin);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.messages.shown, QStringList{QStringLiteral("|写入皮肤出现异常")});
    EXPECT_TRUE(w.form->isVisible());
    EXPECT_EQ(w.form->components().size(), 2);
    // A ClientWidth of 100000 is clamped to kMaxSkinExtent.
    EXPECT_LE(w.form->width(), kMaxSkinExtent);
    auto *status = w.control<TuInfLable>("LblStatus");
    ASSERT_NE(status, nullptr);
    // Left = -100000 is clamped to no further left than -kMaxSkinOffset.
    EXPECT_GE(status->x(), -kMaxSkinOffset);
    EXPECT_LE(status->width(), kMaxSkinExtent);
    EXPECT_FALSE(w.control<TuImage>("Broken")->hasPicture());
    w.app.Print(mtError, QStringLiteral("仍可使用"));
    EXPECT_EQ(status->text(), QStringLiteral("仍可使用"));
    // Each oddity (foreign classes, bad geometry and the unreadable picture) may add its own
    // entry, and at least four are expected.
    EXPECT_GE(w.form->skinProblems().size(), 4);
}

} // namespace
