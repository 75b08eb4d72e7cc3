/*
 * Drives the game settings dialog and the folder selection dialog through their widgets, then
 * reads back the shared Globals they load from and store into. It also tests the display mode
 * lookup against connector folders laid out in temporary directories. Each dialog is built over a
 * Globals object and an injected source (a mode list or a folder browser), so a test decides what
 * the dialog sees without real screens or file pickers. LoadConfig copies the settings into the
 * widgets, and OK writes them back; GameSettings snapshots the stored fields so a whole-state
 * comparison catches any stray write. The last test saves screenshots and checks colours, room for
 * text and the error label by sampling pixels.
 */
#include "platform/DisplayModes.h"
#include "shell/ui/dialogs/TFrmSelPath.h"
#include "shell/ui/dialogs/TFrmSetting.h"

#include "support/QtPrinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zel;

namespace {

// Keeps the given order and any duplicates, so a case can list the same size once per refresh
// rate, as the kernel does.
QList<QSize> Modes(std::initializer_list<std::pair<int, int>> sizes)
{
    QList<QSize> modes;
    for (const auto &[w, h] : sizes)
        modes.append(QSize(w, h));
    return modes;
}

// Creates any missing parent folders first, so a connector's status and modes files can each be
// laid out in one call.
void WriteFile(const QTemporaryDir &dir, const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(dir.filePath(path)).absolutePath());
    QFile file(dir.filePath(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Sizes as "WxH" texts, readable in a failure.
std::string Texts(const QList<QSize> &sizes)
{
    QStringList texts;
    for (const QSize &size : sizes)
        texts << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    return texts.join(u' ').toStdString();
}

// Collects the item texts in order, so a whole list can be compared at once, including its order
// and any repeats.
QStringList Items(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The game settings as they bear on the dialog.
struct GameSettings {
    // The field order matches the positional initialisers in Of and in the expected values of the
    // OK test, so a new field must be added in all three places.
    bool fullScreen, vBlank, do3D, noClassicUI;
    int width, height;
    int downloadLimit;
    ProxyMode proxyMode;
    QString proxyHost;
    int proxyPort;
    // Taken before and after a dialog closes; two snapshots compare equal only if nothing stored
    // changed.
    static GameSettings Of(const Globals &g)
    {
        return {g.g_bFullScreen,   g.g_bVBlank,        g.g_bDo3D,      g.g_bNoClassicUI, g.g_nWindowWidth,
                g.g_nWindowHeight, g.g_nDownloadLimit, g.g_nProxyMode, g.g_sProxyHost,   g.g_nProxyPort};
    }
    // The defaulted comparison checks every field, so one stray write is enough to fail an
    // equality check.
    bool operator==(const GameSettings &) const = default;
};

// Three 1920x1080 entries are one size at several refresh rates, 640x480 is too narrow to be
// offered, and the order is mixed, so the dialog has to drop, merge and sort.
const QList<QSize> kDisplay = Modes({{1920, 1080},
                                     {640, 480},
                                     {1280, 1024},
                                     {1920, 1080},
                                     {800, 600},
                                     {1280, 720},
                                     {1024, 768},
                                     {1920, 1080}});

} // namespace

TEST(GameSettingDialog, ScreenSizeListIsSortedOnceEachWithFallBack)
{
    // Each case gives what the injected source returns and the expected items joined by spaces.
    // The first case keeps 800x600 but drops 640x480, which puts the cutoff at a width above 640.
    // The third and fourth cases show the fallback pair when no mode passes, and the last shows
    // that a single mode 641 wide replaces the fallback entirely.
    const struct {
        const char *what;
        QList<QSize> modes;
        const char *items;
    } cases[] = {
        {"several refresh rates, a small mode, any order", kDisplay,
         "800x600 1024x768 1280x720 1280x1024 1920x1080"},
        {"width first, then height", Modes({{1280, 1024}, {1280, 720}, {1280, 960}}),
         "1280x720 1280x960 1280x1024"},
        {"nothing wider than 640", Modes({{640, 480}, {320, 200}}), "800x600 1024x768"},
        {"no modes at all", {}, "800x600 1024x768"},
        {"641 is wide enough", Modes({{641, 400}}), "641x400"},
    };
    for (const auto &c : cases) {
        Globals globals;
        // A fresh Globals and dialog per case, so each case sees only its own list; no LoadConfig
        // call comes before the check, so the items are filled while the dialog is built.
        TFrmSetting dialog(globals, nullptr, [&] { return c.modes; });
        EXPECT_EQ(Items(dialog.cbbScreenSize), QString::fromLatin1(c.items).split(u' ')) << c.what;
    }
}

TEST(GameSettingDialog, LoadConfigShowsTheSettings)
{
    // Width and height go into Globals, and the expected entry is what LoadConfig selects.
    // 1024x768 is in kDisplay, so a stored 1366x768 lands there. With only 1920x1080 and 1600x900
    // offered, sorting puts 1600x900 first, and that entry is chosen.
    const struct {
        QList<QSize> modes;
        int width, height;
        const char *selected;
    } cases[] = {
        {kDisplay, 1280, 720, "1280x720"},
        {kDisplay, 1366, 768, "1024x768"},                           // not offered: 1024x768
        {Modes({{1920, 1080}, {1600, 900}}), 1366, 768, "1600x900"}, // nor that: the first entry
    };
    for (const auto &c : cases) {
        Globals globals;
        globals.g_nWindowWidth = c.width;
        globals.g_nWindowHeight = c.height;
        TFrmSetting dialog(globals, nullptr, [&] { return c.modes; });
        dialog.LoadConfig();
        EXPECT_EQ(dialog.cbbScreenSize->currentText(), QString::fromLatin1(c.selected))
            << c.width << "x" << c.height;
    }

    Globals globals;
    // One dialog is reloaded across both passes, so each LoadConfig call has to overwrite the
    // boxes rather than rely on freshly built widgets.
    TFrmSetting dialog(globals, nullptr, [] { return kDisplay; });
    // Setting 3D opposite to the other two proves that each box follows its own field; the window
    // box shows the inverse of full screen.
    for (const bool on : {false, true}) {
        globals.g_bFullScreen = on;
        globals.g_bVBlank = on;
        globals.g_bDo3D = !on;
        dialog.LoadConfig();
        EXPECT_EQ(dialog.chkWindow->isChecked(), !on);
        EXPECT_EQ(dialog.chkVBlank->isChecked(), on);
        EXPECT_EQ(dialog.chk3D->isChecked(), !on);
    }
    // After loading, chkMainI is ticked and locked; the OK test later shows that clicking it
    // changes nothing.
    EXPECT_TRUE(dialog.chkMainI->isChecked());
    EXPECT_FALSE(dialog.chkMainI->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("游戏设置"));

    // The address and the port are there to edit for the manual proxies only.
    const struct {
        // Each row sets the limit and proxy fields and gives the expected spin box text, proxy
        // entry and whether host and port are editable. A zero limit shows a special text instead
        // of a number, and kMaxDownloadLimit is expected to read 1048576 KB/s. The None row keeps
        // a host and port in Globals, which are still shown but locked.
        int limit;
        ProxyMode mode;
        const char *host;
        int port;
        const char *limitText, *modeText;
        bool manual;
    } network[] = {
        {0, ProxyMode::System, "", 0, "不限速", "系统代理", false},
        {1, ProxyMode::None, "kept.lan", 3128, "1 KB/s", "不使用代理", false},
        {200, ProxyMode::Http, "proxy.lan", 8080, "200 KB/s", "HTTP 代理", true},
        {kMaxDownloadLimit, ProxyMode::Socks5, "10.1.2.3", 1080, "1048576 KB/s", "SOCKS5 代理", true},
    };
    for (const auto &c : network) {
        SCOPED_TRACE(c.modeText);
        globals.g_nDownloadLimit = c.limit;
        globals.g_nProxyMode = c.mode;
        globals.g_sProxyHost = QString::fromUtf8(c.host);
        globals.g_nProxyPort = c.port;
        dialog.LoadConfig();
        EXPECT_EQ(dialog.spnDownLimit->text(), QString::fromUtf8(c.limitText));
        EXPECT_EQ(dialog.cbbProxy->currentText(), QString::fromUtf8(c.modeText));
        EXPECT_EQ(dialog.edtProxyHost->text(), QString::fromUtf8(c.host));
        EXPECT_EQ(dialog.spnProxyPort->value(), c.port);
        EXPECT_EQ(dialog.edtProxyHost->isEnabled(), c.manual);
        EXPECT_EQ(dialog.spnProxyPort->isEnabled(), c.manual);
        // isVisibleTo is used because this dialog is never shown, so plain isVisible would be
        // false whatever the label's own state.
        EXPECT_FALSE(dialog.LabelProxyError->isVisibleTo(&dialog));
    }
    // The items follow the ProxyMode order, which is why the tests pick a mode by passing
    // int(ProxyMode) as the index.
    EXPECT_EQ(Items(dialog.cbbProxy),
              QStringList({QStringLiteral("系统代理"), QStringLiteral("不使用代理"),
                           QStringLiteral("HTTP 代理"), QStringLiteral("SOCKS5 代理")}));
    // Choosing a manual proxy opens the fields, choosing another closes them.
    dialog.cbbProxy->setCurrentIndex(int(ProxyMode::Http));
    EXPECT_TRUE(dialog.edtProxyHost->isEnabled());
    dialog.cbbProxy->setCurrentIndex(int(ProxyMode::None));
    EXPECT_FALSE(dialog.spnProxyPort->isEnabled());
}

TEST(GameSettingDialog, OkStoresAndCancelLeavesEverything)
{
    Globals globals;
    TFrmSetting dialog(globals, nullptr, [] { return kDisplay; });
    // Reloads from Globals after showing, so the edits of a previous run are dropped and every run
    // starts from what is stored. selectAll before typing replaces a spin box's text instead of
    // adding to it.
    const auto change = [&] {
        dialog.show();
        dialog.LoadConfig();
        QTest::mouseClick(dialog.chkWindow, Qt::LeftButton);
        QTest::mouseClick(dialog.chkVBlank, Qt::LeftButton);
        QTest::mouseClick(dialog.chk3D, Qt::LeftButton);
        QTest::mouseClick(dialog.chkMainI, Qt::LeftButton); // disabled: stays ticked
        dialog.cbbScreenSize->setCurrentText(QStringLiteral("1920x1080"));
        dialog.spnDownLimit->selectAll();
        QTest::keyClicks(dialog.spnDownLimit, QStringLiteral("512"));
        dialog.cbbProxy->setCurrentIndex(int(ProxyMode::Socks5));
        QTest::keyClicks(dialog.edtProxyHost, QStringLiteral(" proxy.lan "));
        dialog.spnProxyPort->selectAll();
        QTest::keyClicks(dialog.spnProxyPort, QStringLiteral("1080"));
    };
    // One snapshot serves both cancel paths, because neither may store anything.
    const GameSettings before = GameSettings::Of(globals);

    change();
    QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
    // The tests expect 2 after Cancel, 1 after OK, and 0 while the dialog is still open.
    EXPECT_EQ(dialog.result(), 2);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(GameSettings::Of(globals) == before);

    // Escape cancels as well.
    change();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), 2);
    EXPECT_TRUE(GameSettings::Of(globals) == before);

    change();
    // The same edits, now accepted; every changed field must reach Globals at once.
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_FALSE(dialog.isVisible());
    // Unticking the window mode means full screen; the proxy's address is stored trimmed.
    const GameSettings changed{
        true, false, false, false, 1920, 1080, 512, ProxyMode::Socks5, QStringLiteral("proxy.lan"), 1080};
    EXPECT_TRUE(GameSettings::Of(globals) == changed);

    // Enter presses the default button, OK.
    globals.g_nWindowWidth = 800;
    globals.g_nWindowHeight = 600;
    dialog.show();
    dialog.LoadConfig();
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), 1);
    GameSettings shown = changed;
    shown.width = 800;
    shown.height = 600;
    EXPECT_TRUE(GameSettings::Of(globals) == shown);
}

TEST(GameSettingDialog, ManualProxyWithoutAddressOrPortIsRefused)
{
    // Each case refers to these messages, so they must outlive the cases array.
    const QString noAddress = QStringLiteral("请填写代理服务器的地址");
    const QString noPort = QStringLiteral("请填写代理服务器的端口（1-65535）");
    // When both address and port are missing, the address message wins and the host field gets
    // focus. An address of blanks counts as missing, in line with the trimming done on store.
    const struct {
        const char *what;
        ProxyMode mode;
        const char *host;
        int port;
        const QString &message;
        bool hostMissing;
    } cases[] = {
        {"HTTP without an address", ProxyMode::Http, "", 8080, noAddress, true},
        {"SOCKS5 with blanks for an address", ProxyMode::Socks5, "   ", 1080, noAddress, true},
        {"HTTP without a port", ProxyMode::Http, "proxy.lan", 0, noPort, false},
        {"SOCKS5 with neither", ProxyMode::Socks5, "", 0, noAddress, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Globals globals;
        TFrmSetting dialog(globals, nullptr, [] { return kDisplay; });
        dialog.show();
        dialog.LoadConfig();
        // The focus checks below need the dialog to be the active window, which show alone does
        // not ensure.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        const GameSettings before = GameSettings::Of(globals);
        QTest::mouseClick(dialog.chkVBlank, Qt::LeftButton); // a change that waits for OK as well
        dialog.cbbProxy->setCurrentIndex(int(c.mode));
        dialog.edtProxyHost->setText(QString::fromUtf8(c.host));
        dialog.spnProxyPort->setValue(c.port);

        // OK must refuse: the dialog stays open with result 0, and Globals matches the snapshot
        // even for the unrelated vBlank change. The error names the missing field, and focus moves
        // to it.
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_TRUE(GameSettings::Of(globals) == before);
        EXPECT_TRUE(dialog.LabelProxyError->isVisible());
        EXPECT_EQ(dialog.LabelProxyError->text(), c.message);
        QWidget *missing = dialog.spnProxyPort;
        if (c.hostMissing)
            missing = dialog.edtProxyHost;
        EXPECT_TRUE(missing->hasFocus());

        // Going back to the system's proxy lets OK through.
        dialog.cbbProxy->setCurrentIndex(int(ProxyMode::System));
        // Changing the mode hides the error right away, before OK is pressed again.
        EXPECT_FALSE(dialog.LabelProxyError->isVisible());
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), 1);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(globals.g_nProxyMode, ProxyMode::System);
        // The refusal held the vBlank click back and the accepted OK stores it; it is expected to
        // store false, so loading had left that box ticked.
        EXPECT_FALSE(globals.g_bVBlank);
    }
}

TEST(GameSettingDialog, TheDirectoryLabelLightsUpButDoesNothing)
{
    // The folder is set so that the equality check at the end proves the clicks leave it alone.
    Globals globals;
    globals.g_sFenPath = QStringLiteral("/games/zel/");
    TFrmSetting dialog(globals, nullptr, [] { return kDisplay; });
    dialog.show();
    dialog.LoadConfig();
    // Exposure is awaited so the label has real geometry for the mouse clicks.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.LabHomePath->text(), QStringLiteral("重新设置幻域目录"));
    EXPECT_TRUE(dialog.LabHomePath->font().underline());

    // Colours are compared by their name text, so a mismatch prints readable values.
    const QString resting = dialog.LabHomePath->palette().color(QPalette::WindowText).name();
    // Sending the event directly sets hover without moving the real cursor; all three positions
    // lie inside the label.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(dialog.LabHomePath, &enter);
    EXPECT_TRUE(dialog.LabHomePath->hovered());
    const QString lit = dialog.LabHomePath->palette().color(QPalette::WindowText).name();
    EXPECT_NE(lit, resting);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(dialog.LabHomePath, &leave);
    EXPECT_EQ(dialog.LabHomePath->palette().color(QPalette::WindowText).name(), resting);

    // Both a single and a double click are tried. Afterwards the dialog is still open with result
    // 0, and no setting, folder or chosen size has changed.
    const GameSettings before = GameSettings::Of(globals);
    const QString size = dialog.cbbScreenSize->currentText();
    QTest::mouseClick(dialog.LabHomePath, Qt::LeftButton);
    QTest::mouseDClick(dialog.LabHomePath, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(GameSettings::Of(globals) == before);
    EXPECT_EQ(globals.g_sFenPath, QStringLiteral("/games/zel/"));
    EXPECT_EQ(dialog.cbbScreenSize->currentText(), size);
}

TEST(SelectPathDialog, DefaultOrPickedFolderBecomesTheGameDirectory)
{
    // appid 1001 feeds the default folder name checked at the end.
    Globals globals;
    globals.g_ExeInfo.appid = 1001;
    globals.g_sFenPath = QStringLiteral("/before/");
    QStringList titles;
    QString answer;
    // The injected browser records each title and expects empty start folders. It answers with the
    // current value of answer, and an empty answer stands for a cancelled browser, so it returns
    // false.
    TFrmSelPath dialog(globals, nullptr,
                       [&](const QString &title, const QString &root, QString &folder, QWidget *) {
                           titles << title;
                           EXPECT_TRUE(root.isEmpty());
                           EXPECT_TRUE(folder.isEmpty());
                           folder = answer;
                           return !answer.isEmpty();
                       });
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("游戏目录选择"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    // Set after construction; the label read after the second show already reflects it.
    dialog.FDefaultPath = QStringLiteral("/srv/");

    // The player cancels the browser: nothing changes and the dialog stays.
    dialog.show();
    QTest::mouseClick(dialog.btnselpath, Qt::LeftButton);
    EXPECT_EQ(titles, QStringList{QStringLiteral("请选择下载客户端的目录")});
    EXPECT_EQ(globals.g_sFenPath, QStringLiteral("/before/"));
    EXPECT_TRUE(dialog.isVisible());

    answer = QStringLiteral("/mnt/games/zel");
    QTest::mouseClick(dialog.btnselpath, Qt::LeftButton);
    // The picked folder is stored with a trailing slash added, and picking closes the dialog.
    EXPECT_EQ(globals.g_sFenPath, QStringLiteral("/mnt/games/zel/"));
    EXPECT_FALSE(dialog.isVisible());

    dialog.show();
    // The default is FDefaultPath, then GameClient with the appid, then a slash: /srv/ and
    // GameClient1001/.
    EXPECT_EQ(dialog.lbpath->text(), QStringLiteral("/srv/GameClient1001/"));
    QTest::mouseClick(dialog.btndefault, Qt::LeftButton);
    EXPECT_EQ(globals.g_sFenPath, QStringLiteral("/srv/GameClient1001/"));
    EXPECT_FALSE(dialog.isVisible());
}

TEST(DisplayModes, ConnectedConnectorsOnly)
{
    // ConnectorModes is pointed at a temporary directory laid out with connector folders.
    QTemporaryDir drm;
    const auto write = [&](const QString &path, const QByteArray &bytes) { WriteFile(drm, path, bytes); };
    // Laid out as the kernel does: the modes of a connector one per line, the same size for
    // each refresh rate, interlaced ones marked with an "i".
    write(QStringLiteral("card0-HDMI-A-1/status"), "connected\n");
    write(QStringLiteral("card0-HDMI-A-1/modes"), "1920x1080\n1920x1080\n1920x1080i\n1280x720\n640x480\n");
    write(QStringLiteral("card0-DP-1/status"), "disconnected\n");
    write(QStringLiteral("card0-DP-1/modes"), "");
    write(QStringLiteral("card0-eDP-1/status"), "connected\n");
    write(QStringLiteral("card0-eDP-1/modes"), "2560x1600\n");
    // card0 itself has no status file, so it is not read as a connector.
    write(QStringLiteral("card0/dev"), "226:0\n");
    // Only connected connectors appear, each as its own list, with repeats kept and 1920x1080i
    // read as 1920x1080. HDMI-A-1 comes before eDP-1, which is the byte order of the names, since
    // H sorts before e.
    EXPECT_EQ(ConnectorModes(drm.path()),
              (QList<QList<QSize>>{Modes({{1920, 1080}, {1920, 1080}, {1920, 1080}, {1280, 720}, {640, 480}}),
                                   Modes({{2560, 1600}})}));
    // A missing directory gives an empty list rather than an error.
    EXPECT_TRUE(ConnectorModes(drm.filePath(QStringLiteral("absent"))).isEmpty());
}

// The primary screen's modes are those of the connector that offers the screen's size, or of
// the only connector there is; the screen's size comes first when that connector lacks it.
TEST(DisplayModes, TheScreensConnectorGivesTheModes)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // Scaling by the pixel ratio gives the screen's size in device pixels, the unit the mode files
    // use.
    const QSize here = screen->size() * screen->devicePixelRatio();
    const QByteArray hereText =
        QByteArray::number(here.width()) + 'x' + QByteArray::number(here.height()) + '\n';
    const QSize big(3000, 2000), wide(1700, 900), small(1100, 700);
    // The other sizes must differ from the real screen's, or a case could match where it should
    // not.
    for (const QSize &other : {big, wide, small})
        ASSERT_NE(here, other);

    struct Connector {
        const char *name;
        const char *status;
        QByteArray modes;
    };
    // The third case shows that a disconnected connector is skipped even when it lists the
    // screen's size, which leaves the connected one as the only connector. The fourth shows that
    // two connected ones without the size give no single choice, so only the screen's size comes
    // back.
    const struct {
        const char *what;
        QList<Connector> connectors;
        QList<QSize> expected;
    } cases[] = {
        {"the second connector offers the screen's size",
         {{"card0-DP-1", "connected\n", "3000x2000\n"},
          {"card0-HDMI-A-1", "connected\n", "1700x900\n" + hereText + hereText + "1100x700\n"}},
         {wide, here, here, small}},
        {"the only connector lacks the screen's size",
         {{"card0-DP-1", "connected\n", "3000x2000\n1700x900\n"}},
         {here, big, wide}},
        {"the only connected one, beside a disconnected one with the screen's size",
         {{"card0-DP-1", "disconnected\n", hereText}, {"card0-HDMI-A-1", "connected\n", "1100x700\n"}},
         {here, small}},
        {"two connectors, neither with the screen's size",
         {{"card0-DP-1", "connected\n", "3000x2000\n"}, {"card0-HDMI-A-1", "connected\n", "1700x900\n"}},
         {here}},
        {"no connector", {}, {here}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir drm;
        for (const Connector &connector : c.connectors) {
            const QString name = QString::fromLatin1(connector.name);
            WriteFile(drm, name + QStringLiteral("/status"), connector.status);
            WriteFile(drm, name + QStringLiteral("/modes"), connector.modes);
        }
        // Comparing the WxH texts makes a failing case print both lists in full.
        EXPECT_EQ(Texts(EnumDisplayModes(drm.path())), Texts(c.expected));
    }
}

TEST(Dialogs, Screenshots)
{
    // setting and path read these globals, while refused reads its own Globals below.
    Globals globals;
    globals.g_ExeInfo.appid = 1001;
    globals.g_bDo3D = false; // both states of a check box in the picture
    TFrmSetting setting(globals, nullptr, [] { return kDisplay; });
    setting.LoadConfig();
    // The settings once more with a manual proxy, refused for want of its port.
    Globals manual;
    manual.g_nDownloadLimit = 512;
    manual.g_nProxyMode = ProxyMode::Http;
    manual.g_sProxyHost = QStringLiteral("proxy.example.lan");
    TFrmSetting refused(manual, nullptr, [] { return kDisplay; });
    refused.LoadConfig();
    TFrmSelPath path(globals, nullptr,
                     [](const QString &, const QString &, QString &, QWidget *) { return false; });
    path.FDefaultPath = QStringLiteral("/home/player/");
    setting.show();
    refused.show();
    path.show();
    // Each dialog must be exposed before the OK click and the grabs.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setting));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&refused));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&path));
    // The click comes before the grabs, so the refused picture includes the error label.
    QTest::mouseClick(refused.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(refused.LabelProxyError->isVisible());

    const struct {
        QWidget *dialog;
        QPushButton *primary;
        const char *name;
    } shots[] = {{&setting, setting.BitBtn1, "dialog-game-setting"},
                 {&refused, refused.BitBtn1, "dialog-game-setting-refused"},
                 {&path, path.btndefault, "dialog-select-path"}};
    for (const auto &shot : shots) {
        // The image carries the device pixel ratio, so its pixels are device pixels, and positions
        // in widget coordinates must be scaled before sampling.
        const QImage image = shot.dialog->grab().toImage();
        ASSERT_FALSE(image.isNull());
        // One picture per display scale (QT_SCALE_FACTOR).
        const std::string file = QStringLiteral("%1-scale%2.png")
                                     .arg(QLatin1String(shot.name))
                                     .arg(image.devicePixelRatio())
                                     .toStdString();
        ASSERT_TRUE(
            image.save(QDir(QStringLiteral(ZEL_TEST_OUTPUT_DIR)).filePath(QString::fromStdString(file))));
        // A navy panel and a gold primary button, as beside the main window.
        const QColor panel = image.pixelColor(image.width() / 2, 4);
        EXPECT_GT(panel.blue(), panel.red()) << file;
        EXPECT_LT(panel.lightness(), 60) << file;
        // The button's own pixels at any display scale.
        const QPointF onButton(shot.primary->geometry().center().x(), shot.primary->geometry().top() + 3);
        const QColor button = image.pixelColor((onButton * image.devicePixelRatio()).toPoint());
        EXPECT_GT(button.red(), button.blue() + 60) << file;
        // Nothing cut off: every text shown lies inside the dialog with the room it asks for.
        for (const QWidget *child : shot.dialog->findChildren<QWidget *>()) {
            if (!child->isVisibleTo(shot.dialog)
                || !(qobject_cast<const QLabel *>(child) || qobject_cast<const QAbstractButton *>(child)))
                continue;
            // mapTo gives the child's top-left in dialog coordinates, so children nested in other
            // widgets are checked against the dialog itself.
            const QRect box(child->mapTo(shot.dialog, QPoint()), child->size());
            const char *what = child->metaObject()->className();
            EXPECT_TRUE(shot.dialog->rect().contains(box)) << file << " " << what;
            EXPECT_GE(child->width(), child->sizeHint().width()) << file << " " << what;
        }
        // The drop-down's arrow is the look's own gold art, found among the style's resources.
        if (shot.dialog == &setting) {
            const QComboBox *combo = setting.cbbScreenSize;
            // Ten logical pixels in from the combo box's right edge at half its height, where the
            // arrow is expected.
            const QPointF arrow = combo->mapTo(&setting, QPoint(combo->width() - 10, combo->height() / 2));
            const QColor c = image.pixelColor((arrow * image.devicePixelRatio()).toPoint());
            EXPECT_GT(c.red(), c.blue() + 60) << file;
        }
        // The refusal is written in a warm colour that stands out on the navy panel.
        if (shot.dialog == &refused) {
            const QLabel *error = refused.LabelProxyError;
            // The label's rectangle is scaled to image pixels, so every device pixel of it gets
            // scanned.
            const QRect area(error->mapTo(&refused, QPoint()) * image.devicePixelRatio(),
                             error->size() * image.devicePixelRatio());
            int warm = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // A pixel counts as warm when red is above 200 and exceeds blue by more than
                    // 80; more than 20 such pixels must be found.
                    warm += c.red() > 200 && c.red() > c.blue() + 80 ? 1 : 0;
                }
            EXPECT_GT(warm, 20) << file;
        }
    }
}
