// A player's whole way on a virtual display: the real ZelLogin starts from a fresh folder against
// the demo publisher, xdotool types the demo account into the skin's edits and clicks the start
// button, and the stand-in client the launcher starts reports what it was handed.

#include "Installation.h"

#include <QStandardPaths>

#include <csignal>
#include <optional>

using namespace e2e;

namespace {

// A virtual X display on a free display number, stopped with the test.
struct VirtualDisplay {
    QProcess process;
    QString name;

    VirtualDisplay()
    {
        // -displayfd picks a free number and writes it to the given descriptor: stdout here.
        process.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")});
        if (!process.waitForStarted(10000))
            return;
        waitUntil([&] { return process.canReadLine(); }, 10000);
        const QByteArray number = process.readLine().trimmed();
        if (!number.isEmpty())
            name = QStringLiteral(":") + QString::fromLatin1(number);
    }

    ~VirtualDisplay()
    {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
    }
};

// Runs xdotool on the display; its standard output.
QString xdotool(const QString &display, const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    EXPECT_TRUE(tool.waitForFinished(15000)) << arguments.join(u' ').toStdString();
    EXPECT_EQ(tool.exitCode(), 0) << arguments.join(u' ').toStdString() << ": "
                                  << tool.readAllStandardError().toStdString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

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

TEST(LauncherOnADisplay, LogsTheDemoAccountInAndStartsTheGameClient)
{
    for (const char *tool : {"Xvfb", "xdotool"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/bootstrap installs it)";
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
    const QString output = installation.path(QStringLiteral("output.txt"));
    QProcess launcher;
    Stop stop{launcher};
    launcher.setStandardOutputFile(output);
    installation.start(launcher, env);
    const QString client = installation.gameDir() + QStringLiteral("ZelQarix/GameClient.exe");
    struct EndClient {
        QString executable;
        ~EndClient()
        {
            for (pid_t pid : processesOf(executable))
                ::kill(pid, SIGTERM);
        }
    } endClient{client};

    ASSERT_TRUE(installation.waitForLog(QStringLiteral("启动流程结束 0"), 30000))
        << installation.logText().toStdString();
    ASSERT_TRUE(installation.waitForLog(QStringLiteral("Print 服务器状态良好"), 10000))
        << installation.logText().toStdString();

    // The window is borderless and centred; the controls sit where the skin puts them.
    const QString geometry =
        xdotool(display.name,
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 QStringLiteral("泽洛传奇"), QStringLiteral("getwindowgeometry"), QStringLiteral("--shell")});
    static const QRegularExpression position(QStringLiteral("X=(\\d+)\\nY=(\\d+)\\n"));
    const QRegularExpressionMatch at = position.match(geometry);
    ASSERT_TRUE(at.hasMatch()) << geometry.toStdString();
    const int left = at.captured(1).toInt();
    const int top = at.captured(2).toInt();
    EXPECT_EQ(left, (1280 - 977) / 2);
    EXPECT_EQ(top, (800 - 656) / 2);
    const auto clickAt = [&](int x, int y) {
        xdotool(display.name, {QStringLiteral("mousemove"), QString::number(left + x),
                               QString::number(top + y), QStringLiteral("click"), QStringLiteral("1")});
    };
    const auto type = [&](const QString &text) {
        xdotool(display.name,
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    };
    clickAt(620 + 150, 388 + 15); // EditAccount
    type(QStringLiteral("demo"));
    clickAt(620 + 150, 426 + 15); // EditPassword
    type(QStringLiteral("demo123"));
    clickAt(608 + 168, 556 + 36); // BtnStart

    // The launcher ends once the client runs; the client's report follows on the shared output.
    std::optional<json> report;
    waitUntil([&] { return (report = reportIn(readFile(output))).has_value(); }, 20000);
    const QString log = installation.logText();
    ASSERT_TRUE(report.has_value()) << readFile(output).toStdString() << log.toStdString() << "\nwindows: "
                                    << xdotool(display.name,
                                               {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                QStringLiteral("--name"), QStringLiteral("."),
                                                QStringLiteral("getwindowname"), QStringLiteral("%@")})
                                           .toStdString()
                                    << "\nrequests: " << requests.take().join(u' ').toStdString();
    ASSERT_FALSE(report->is_discarded()) << readFile(output).toStdString();
    EXPECT_TRUE(launcher.waitForFinished(10000));
    EXPECT_EQ(launcher.exitStatus(), QProcess::NormalExit);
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

} // namespace
