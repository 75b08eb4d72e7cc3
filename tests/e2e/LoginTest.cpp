// A player's whole way on a virtual display: the real ZelLogin starts from a fresh folder against
// the demo publisher, xdotool types the demo account into the skin's edits and clicks the start
// button, and the stand-in client the launcher starts reports what it was handed.

#include "Installation.h"

#include "support/VirtualDisplay.h"

#include <QImage>

#include <csignal>
#include <optional>

using namespace e2e;

namespace {

// The first top-level JSON object in the text: the stand-in prints it indented, opening and
// closing at the start of a line.
std::optional<json> reportIn(const QByteArray &output)
{
    qsizetype open = output.startsWith("{\n") ? 0 : output.indexOf("\n{\n");
    if (open < 0)
        return std::nullopt;
    if (open > 0)
        ++open;
    const qsizetype close = output.indexOf("\n}\n", open);
    if (close < 0)
        return std::nullopt;
    return json::parse(output.mid(open, close - open + 2).toStdString(), nullptr, false);
}

// Processes running the given executable, by their ids.
QList<pid_t> processesOf(const QString &executable)
{
    QList<pid_t> found;
    const QString target = QFileInfo(executable).canonicalFilePath();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == target)
            found.append(pid);
    }
    return found;
}

// Height of a row in the demo skin's server tree.
constexpr int kTreeRow = 16;

// Where the demo skin puts the controls a player uses, from the window's top left corner.
const QPoint kAccountEdit(620 + 150, 388 + 15);
const QPoint kPasswordEdit(620 + 150, 426 + 15);
const QPoint kRememberBox(622 + 10, 466 + 10);
const QRect kRememberBoxArea(622, 466, 100, 20);
const QPoint kStartButton(608 + 168, 556 + 36);
const QPoint kSecondServer(620 + 60, 172 + kTreeRow * 2 + kTreeRow / 2);

// The player in front of the demo window: finds it on the display, clicks and types there.
struct Player {
    QString display;
    QPoint origin{-1, -1};

    explicit Player(const QString &displayName) : display(displayName)
    {
        const QString geometry =
            xdotool(display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QStringLiteral("泽洛传奇"),
                              QStringLiteral("getwindowgeometry"), QStringLiteral("--shell")});
        static const QRegularExpression position(QStringLiteral("X=(\\d+)\\nY=(\\d+)\\n"));
        const QRegularExpressionMatch at = position.match(geometry);
        EXPECT_TRUE(at.hasMatch()) << geometry.toStdString();
        if (at.hasMatch())
            origin = QPoint(at.captured(1).toInt(), at.captured(2).toInt());
    }

    bool found() const { return origin.x() >= 0; }

    void clickAt(const QPoint &at) const
    {
        xdotool(display,
                {QStringLiteral("mousemove"), QString::number(origin.x() + at.x()),
                 QString::number(origin.y() + at.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    void type(const QString &text) const
    {
        xdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    }

    // What the window shows in the area (window coordinates), grabbed from the display.
    QImage look(const QRect &area) const
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("screen.png"));
        QProcess grab;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        grab.setProcessEnvironment(env);
        grab.start(QStringLiteral(SCREENSHOT_PATH), {file});
        EXPECT_TRUE(grab.waitForFinished(15000));
        EXPECT_EQ(grab.exitCode(), 0) << grab.readAllStandardError().toStdString();
        return QImage(file).convertToFormat(QImage::Format_RGB32).copy(area.translated(origin));
    }
};

// One run of the launcher, its output (which the stand-in client's report joins) in a file; the
// launcher is stopped at the end of the scope if it still runs.
struct LauncherRun {
    QString output;
    QProcess process;
    Stop stop{process};

    LauncherRun(const Installation &installation, const QProcessEnvironment &env, const QString &outputName)
        : output(installation.path(outputName))
    {
        process.setStandardOutputFile(output);
        installation.start(process, env);
    }
};

// Whether the launcher has ended or ends within ms. waitForFinished alone says false for a process
// that ended while the test waited for the client's report.
bool ends(QProcess &process, int ms)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(ms);
}

// Waits until the log holds the text at least count times.
bool waitForLogCount(const Installation &installation, const QString &text, int count, int ms)
{
    waitUntil([&] { return installation.logText().count(text) >= count; }, ms);
    return installation.logText().count(text) >= count;
}

// Ends the stand-in clients a test's launcher started.
struct EndClient {
    QString executable;
    ~EndClient()
    {
        for (pid_t pid : processesOf(executable))
            ::kill(pid, SIGTERM);
    }
};

// The stand-in client's report from the launcher's output file, once the client has run.
std::optional<json> waitForReport(const QString &output)
{
    std::optional<json> report;
    waitUntil([&] { return (report = reportIn(readFile(output))).has_value(); }, 20000);
    return report;
}

TEST(LauncherOnADisplay, LogsTheDemoAccountInAndStartsTheGameClient)
{
    REQUIRE_PROGRAMS(QStringLiteral("Xvfb"), QStringLiteral("xdotool"));
    VirtualDisplay display;
    ASSERT_FALSE(display.name.isEmpty()) << display.process.readAllStandardError().toStdString();

    PublisherProcess publisher(demoPublisherConfig());
    RequestLog requests(publisher);
    // The first server is picked by itself, so the start button needs no click in the tree.
    Installation installation(publisher.url(), dropServerPickers);
    QProcessEnvironment env = installation.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display.name);
    // The client the launcher starts writes its report to the launcher's standard output.
    LauncherRun run(installation, env, QStringLiteral("output.txt"));
    const EndClient endClient{installation.gameDir() + QStringLiteral("ZelQarix/GameClient.exe")};

    ASSERT_TRUE(installation.waitForLog(QStringLiteral("启动流程结束 0"), 30000))
        << installation.logText().toStdString();
    ASSERT_TRUE(installation.waitForLog(QStringLiteral("Print 服务器状态良好"), 10000))
        << installation.logText().toStdString();

    // The window is borderless and centred; the controls sit where the skin puts them.
    const Player player(display.name);
    ASSERT_TRUE(player.found());
    EXPECT_EQ(player.origin, QPoint((1280 - 977) / 2, (800 - 656) / 2));
    player.clickAt(kAccountEdit);
    player.type(QStringLiteral("demo"));
    player.clickAt(kPasswordEdit);
    player.type(QStringLiteral("demo123"));
    player.clickAt(kStartButton);

    // The launcher ends once the client runs; the client's report follows on the shared output.
    const std::optional<json> report = waitForReport(run.output);
    const QString log = installation.logText();
    if (!report) {
        // What the player would have seen, for whoever reads the failure.
        const QString shot = QDir(QStringLiteral(ZEL_TEST_OUTPUT_DIR)).filePath(QStringLiteral("login-failed.png"));
        player.look(QRect(-player.origin, QSize(1280, 800))).save(shot);
        ADD_FAILURE() << "the display at the end: " << shot.toStdString();
    }
    ASSERT_TRUE(report.has_value()) << readFile(run.output).toStdString() << log.toStdString()
                                    << "\nwindows: "
                                    << xdotool(display.name,
                                               {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                QStringLiteral("--name"), QStringLiteral("."),
                                                QStringLiteral("getwindowname"), QStringLiteral("%@")})
                                           .toStdString()
                                    << "\nrequests: " << requests.take().join(u' ').toStdString();
    ASSERT_FALSE(report->is_discarded()) << readFile(run.output).toStdString();
    EXPECT_TRUE(ends(run.process, 10000));
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 0) << readFile(run.output).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("开始启动游戏 "))) << log.toStdString();

    const json &r = *report;
    EXPECT_EQ(r["commandLine"]["loader"], true);
    EXPECT_FALSE(r["commandLine"]["res_task"].is_null());
    EXPECT_EQ(QDir(QString::fromStdString(r["workingDirectory"].get<std::string>())).canonicalPath(),
              QDir(installation.gameDir() + QStringLiteral("ZelQarix")).canonicalPath());
    ASSERT_TRUE(r["env"].contains("content")) << r["env"].dump();
    const json &handed = r["env"]["content"];
    EXPECT_EQ(handed["user_name"], "demo");
    EXPECT_EQ(handed["user_id"], "10001");
    EXPECT_EQ(handed["appid"], 1001);
    EXPECT_EQ(handed["serverId"], 101);
    EXPECT_EQ(handed["title"], "龙城");
    EXPECT_EQ(handed["ip"], "127.0.0.1");
    EXPECT_EQ(handed["port"], publisher.gatePort("s1"));
    const std::string token = handed["token"].get<std::string>();
    EXPECT_FALSE(token.empty());
    // Neither the password nor the token reached the log.
    EXPECT_FALSE(log.contains(QStringLiteral("demo123")));
    EXPECT_FALSE(log.contains(QString::fromStdString(token)));
}

// A player who ticks "remember password" finds the account, the password, the ticked box and the
// server again at the next start, and starts the game without typing anything. The game's ini
// folder does not exist until the launcher writes there.
TEST(LauncherOnADisplay, RemembersTheAccountThePasswordAndTheServerForTheNextStart)
{
    REQUIRE_PROGRAMS(QStringLiteral("Xvfb"), QStringLiteral("xdotool"));
    VirtualDisplay display;
    ASSERT_FALSE(display.name.isEmpty()) << display.process.readAllStandardError().toStdString();

    PublisherProcess publisher(demoPublisherConfig());
    // The tree is the only server picker; the remember box stays.
    Installation installation(publisher.url(),
                              [](QString &skin) { dropObject(skin, QStringLiteral("CmbServer")); });
    QProcessEnvironment env = installation.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display.name);
    const EndClient endClient{installation.gameDir() + QStringLiteral("ZelQarix/GameClient.exe")};
    const QString gameIni = installation.gameDir() + QStringLiteral("ZelQarix/ini/launcher.ini");

    QImage unticked, ticked;
    {
        LauncherRun first(installation, env, QStringLiteral("first.txt"));
        ASSERT_TRUE(installation.waitForLog(QStringLiteral("启动流程结束 0"), 30000))
            << installation.logText().toStdString();
        EXPECT_FALSE(QFileInfo::exists(gameIni)) << "the demo client package brings no ini folder";
        const Player player(display.name);
        ASSERT_TRUE(player.found());
        // The second server of the first zone: 沙巴克, below 电信一区 and 龙城.
        player.clickAt(kSecondServer);
        ASSERT_TRUE(installation.waitForLog(QStringLiteral("TreeMouseDown SrvID=102"), 10000))
            << installation.logText().toStdString();
        ASSERT_TRUE(installation.waitForLog(QStringLiteral("Print 服务器状态良好"), 10000))
            << installation.logText().toStdString();
        player.clickAt(kAccountEdit);
        player.type(QStringLiteral("demo"));
        player.clickAt(kPasswordEdit);
        player.type(QStringLiteral("demo123"));
        unticked = player.look(kRememberBoxArea);
        player.clickAt(kRememberBox);
        waitUntil([&] { return player.look(kRememberBoxArea) != unticked; }, 5000);
        ticked = player.look(kRememberBoxArea);
        ASSERT_NE(ticked, unticked) << "the box shows its tick";
        player.clickAt(kStartButton);
        const std::optional<json> report = waitForReport(first.output);
        ASSERT_TRUE(report.has_value())
            << readFile(first.output).toStdString() << installation.logText().toStdString();
        EXPECT_EQ((*report)["env"]["content"]["serverId"], 102);
        EXPECT_TRUE(ends(first.process, 10000));
        EXPECT_EQ(first.process.exitCode(), 0) << readFile(first.output).toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(gameIni));

    // The next start: nothing typed, nothing clicked but the start button.
    LauncherRun second(installation, env, QStringLiteral("second.txt"));
    ASSERT_TRUE(installation.waitForLog(QStringLiteral("启动流程结束 0"), 30000))
        << installation.logText().toStdString();
    // The remembered server is connected by itself.
    ASSERT_TRUE(waitForLogCount(installation, QStringLiteral("TreeMouseDown SrvID=102"), 2, 10000))
        << installation.logText().toStdString();
    ASSERT_TRUE(waitForLogCount(installation, QStringLiteral("Print 服务器状态良好"), 2, 10000))
        << installation.logText().toStdString();
    const Player player(display.name);
    ASSERT_TRUE(player.found());
    EXPECT_EQ(player.look(kRememberBoxArea), ticked) << "the remember box is ticked again";
    player.clickAt(kStartButton);
    const std::optional<json> report = waitForReport(second.output);
    ASSERT_TRUE(report.has_value()) << readFile(second.output).toStdString()
                                    << installation.logText().toStdString();
    const json &handed = (*report)["env"]["content"];
    EXPECT_EQ(handed["user_name"], "demo");
    EXPECT_EQ(handed["user_id"], "10001");
    EXPECT_EQ(handed["serverId"], 102);
    EXPECT_EQ(handed["title"], "沙巴克");
    EXPECT_TRUE(ends(second.process, 10000));
    EXPECT_EQ(second.process.exitCode(), 0) << readFile(second.output).toStdString();
    EXPECT_FALSE(installation.logText().contains(QStringLiteral("demo123")));
}

} // namespace
