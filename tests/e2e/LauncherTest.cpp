// Runs the real ZelLogin against the real zel-publisher with the demo content, in a temporary
// launcher folder, home and temporary folder, and reads what the launcher logged.

#include "Installation.h"

#include <QCryptographicHash>
#include <QSettings>
#include <QTcpServer>

#include <sys/stat.h>

using namespace e2e;

namespace {

TEST(Launcher, ShowsTheDemoServersAndConnectsToTheChosenGate)
{
    PublisherProcess publisher(demoPublisherConfig());
    Installation installation(publisher.url(), dropServerPickers);
    QProcess launcher;
    Stop stop{launcher};
    installation.start(launcher);

    waitUntil([&] { return installation.logged(QStringLiteral("Print 服务器状态良好")); }, 30000);
    const QString log = installation.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Print 服务器状态良好")))
        << launcher.readAll().toStdString() << log.toStdString();
    // Every demo zone and server reached the tree.
    for (const char *text : {"GroupName(电信一区) DisplayName(龙城) StateText(-新服) SrvID(101)",
                             "GroupName(网通二区) DisplayName(比奇) StateText(-爆满) SrvID(201)",
                             "GroupName(测试区) DisplayName(内测)", "载入游戏列表-完成",
                             "开始连接服务器 127.0.0.1:", "TreeMouseDown SrvID=101"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(text))) << text;

    // The whole start-up ran: game directory made and recorded, copy installed, client package
    // unpacked, game files current and seen, shortcut on the desktop.
    waitUntil([&] { return installation.logged(QStringLiteral("启动流程结束 0")); }, 60000);
    const QDir dir(installation.dir.path());
    const QString game = dir.filePath(QStringLiteral("game/QarixClient1001/"));
    for (const QString &file :
         {game + QStringLiteral("ZelLogin.exe"), game + QStringLiteral("ZelLogin.dat"),
          game + QStringLiteral("ZelQarix/GameClient.exe"), game + QStringLiteral("ZelQarix/data/notice.txt"),
          dir.filePath(QStringLiteral("game/DirMd5.txt")),
          dir.filePath(QStringLiteral("home/.config/ZelLogin/registry.ini")),
          dir.filePath(QStringLiteral("home/Desktop/ZelLogin.desktop"))})
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_TRUE(installation.logged(QStringLiteral("Print 所有后台文件更新完成...")));
    EXPECT_FALSE(installation.logged(QStringLiteral("未能更新")));

    // A second start raises the first and ends without a window of its own.
    QProcess second;
    Stop stopSecond{second};
    installation.start(second);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    waitUntil([&] { return installation.logged(QStringLiteral("另一个登陆器实例请求激活窗口")); }, 10000);
    EXPECT_TRUE(installation.logged(QStringLiteral("另一个登陆器实例请求激活窗口")));
    EXPECT_EQ(launcher.state(), QProcess::Running);
}

TEST(Launcher, ADataFileThatCannotBeReadEndsWithAMessage)
{
    QTemporaryDir dir;
    const QString launcher = dir.filePath(QStringLiteral("ZelLogin"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LAUNCHER_PATH), launcher));
    writeFile(launcher + QStringLiteral(".dat"), QByteArray(100, 'x'));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZELLOGIN_LOG"), dir.filePath(QStringLiteral("log.txt")));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(env);
    process.start(launcher, {});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 1);
    QFile log(dir.filePath(QStringLiteral("log.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("无法读取登陆器数据文件")));
}

// Paths under which the demo publisher serves game files and client packages.
bool isDownload(const QString &path)
{
    for (const char *folder : {"/files/", "/client/", "/netdisk/", "/album/", "/share/"})
        if (path.startsWith(QLatin1String(folder)))
            return true;
    return false;
}

ino_t inodeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

TEST(Launcher, ASecondStartInTheSameFolderDownloadsNothing)
{
    PublisherProcess publisher(demoPublisherConfig());
    RequestLog requests(publisher);
    Installation installation(publisher.url(), [](QString &) {});
    const QString done = QStringLiteral("Print 所有后台文件更新完成...");
    {
        QProcess first;
        Stop stop{first};
        installation.start(first);
        ASSERT_TRUE(installation.waitForLog(QStringLiteral("启动流程结束 0"), 40000))
            << installation.logText().toStdString();
        ASSERT_TRUE(installation.logged(done));
    }
    // The request log does see downloads: the first start fetched the package and the files.
    const QStringList firstRequests = requests.take();
    for (const char *path :
         {"/client/mod_tvbn.zip", "/files/notice.txt", "/files/maps.zip", "/netdisk/baidu.html"})
        EXPECT_TRUE(firstRequests.contains(QLatin1String(path)))
            << path << " in " << firstRequests.join(u' ').toStdString();
    EXPECT_TRUE(installation.logged(QStringLiteral("Print 正在更新")));

    const QString copy = installation.gameDir() + QStringLiteral("ZelLogin.exe");
    const QString copyData = installation.gameDir() + QStringLiteral("ZelLogin.dat");
    const ino_t copyNode = inodeOf(copy);
    const ino_t copyDataNode = inodeOf(copyData);
    ASSERT_NE(copyNode, 0u);
    const QByteArray seen = readFile(installation.path(QStringLiteral("game/DirMd5.txt")));
    EXPECT_EQ(seen.count("\r\n"), 6) << seen.toStdString(); // every catalogue item with an MD5
    const qsizetype firstLogEnd = installation.logText().size();

    QProcess second;
    Stop stop{second};
    installation.start(second);
    installation.waitForLogAfter(firstLogEnd, QStringLiteral("启动流程结束 0"), 40000);
    const QString log = installation.logText().mid(firstLogEnd);
    ASSERT_TRUE(log.contains(QStringLiteral("启动流程结束 0"))) << log.toStdString();
    // Every catalogue entry is in the seen list, so no file pass has anything to offer.
    EXPECT_FALSE(log.contains(done)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("无需更新登陆器文件")));
    EXPECT_EQ(log.count(QStringLiteral("创建快捷方式")), 1) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("复制登陆器文件")));
    EXPECT_FALSE(log.contains(QStringLiteral("Print 正在更新"))) << log.toStdString();

    const QStringList secondRequests = requests.take();
    EXPECT_TRUE(secondRequests.contains(QStringLiteral("/update.json"))); // the log is still read
    for (const QString &path : secondRequests)
        EXPECT_FALSE(isDownload(path)) << path.toStdString();
    // Left in place, not copied over again, and the seen list neither grew nor was rewritten.
    EXPECT_EQ(inodeOf(copy), copyNode);
    EXPECT_EQ(inodeOf(copyData), copyDataNode);
    EXPECT_EQ(readFile(installation.path(QStringLiteral("game/DirMd5.txt"))), seen);
    EXPECT_EQ(second.state(), QProcess::Running);
}

// A launcher killed in the middle of a game file leaves only the partial file and its record; the
// next start asks for the rest alone (one range answered 206) and installs the whole file.
TEST(Launcher, AKilledLauncherContinuesAGameFileFromWhatReachedTheDisk)
{
    json config = demoPublisherConfig();
    config["faults"] = json::array({{{"path", "/files/notice.txt"}, {"cutAfter", 10}, {"stall", true}}});
    PublisherProcess publisher(config);
    Installation installation(publisher.url(), [](QString &) {});
    const QString file = installation.gameDir() + QStringLiteral("ZelQarix/data/notice.txt");
    const QString partial = file + QStringLiteral(".zeldl");
    {
        QProcess first;
        Stop stop{first};
        installation.start(first);
        waitUntil([&] { return QFileInfo(partial).size() == 10; }, 40000);
        ASSERT_EQ(QFileInfo(partial).size(), 10) << installation.logText().toStdString();
        first.kill(); // SIGKILL: no clean-up of any kind
        ASSERT_TRUE(first.waitForFinished());
    }
    EXPECT_FALSE(QFileInfo::exists(file)) << "nothing half-installed";
    EXPECT_TRUE(QFileInfo::exists(partial + QStringLiteral(".url")));
    publisher.newLog();

    const qsizetype firstLogEnd = installation.logText().size();
    QProcess second;
    Stop stop{second};
    installation.start(second);
    installation.waitForLogAfter(firstLogEnd, QStringLiteral("启动流程结束 0"), 40000);
    ASSERT_TRUE(QFileInfo::exists(file)) << installation.logText().mid(firstLogEnd).toStdString();
    // The catalogue's MD5 of the file (md5sum of the demo content).
    EXPECT_EQ(QCryptographicHash::hash(readFile(file), QCryptographicHash::Md5).toHex(),
              "044df733124c4c97a10991b090c52b2d");
    EXPECT_FALSE(QFileInfo::exists(partial));
    EXPECT_FALSE(QFileInfo::exists(partial + QStringLiteral(".url")));
    const QString log = QString::fromUtf8(publisher.newLog());
    EXPECT_EQ(log.count(QStringLiteral("REQ /files/notice.txt ")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("REQ /files/notice.txt 206")), 1) << log.toStdString();
}

// A port nothing listens on.
quint16 closedPort()
{
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    return server.serverPort();
}

// What the status line said, in order.
QStringList statusLines(const QString &log)
{
    static const QRegularExpression print(QStringLiteral(" Print (.*)$"),
                                          QRegularExpression::MultilineOption);
    QStringList lines;
    for (auto it = print.globalMatch(log); it.hasNext();)
        lines.append(it.next().captured(1).trimmed());
    return lines;
}

TEST(Launcher, WithoutItsCatalogueTheStartEndsEarlyAndTheWindowStays)
{
    json config = demoPublisherConfig();
    // The mod document answers 500 to every request the launcher makes.
    config["faults"] = {{{"path", "/mod.json"}, {"status", 500}, {"count", 1000}}};
    PublisherProcess publisher(config);
    struct Case {
        const char *name;
        QString url;
    };
    const Case cases[] = {{"publisher down", QStringLiteral("http://127.0.0.1:%1").arg(closedPort())},
                          {"catalogue failing", publisher.url()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Installation installation(c.url, [](QString &) {});
        QProcess launcher;
        Stop stop{launcher};
        installation.start(launcher);
        ASSERT_TRUE(installation.waitForLog(QStringLiteral("启动流程结束 "), 30000));
        const QString log = installation.logText();
        EXPECT_TRUE(log.contains(QStringLiteral("启动流程结束 1"))) << log.toStdString();
        EXPECT_TRUE(statusLines(log).contains(QStringLiteral("获取登陆器列表失败..."))) << log.toStdString();
        // Nothing after the catalogue ran: no files were fetched or released.
        EXPECT_FALSE(log.contains(QStringLiteral("创建快捷方式")));
        EXPECT_FALSE(QFileInfo::exists(installation.gameDir() + QStringLiteral("ZelQarix/data/notice.txt")));
        // The game directory was still found and the window stays open.
        EXPECT_TRUE(QFileInfo(installation.gameDir()).isDir());
        waitUntil([] { return false; }, 1000);
        EXPECT_EQ(launcher.state(), QProcess::Running) << launcher.readAll().toStdString();
    }
}

TEST(Launcher, AStalledServerListAndUpdateCatalogueLeaveTheLauncherRunning)
{
    json config = demoPublisherConfig();
    // Headers and a few bytes, then nothing until the publisher gives up on the connection.
    config["stallLimitMs"] = 2500;
    // Every request stalls: the network layer may send a request again after a closed connection.
    config["faults"] = {{{"path", "/srvlist.json"}, {"stall", true}, {"cutAfter", 16}, {"count", 10}},
                        {{"path", "/update.json"}, {"stall", true}, {"cutAfter", 16}, {"count", 10}}};
    PublisherProcess publisher(config);
    RequestLog requests(publisher);
    Installation installation(publisher.url(), [](QString &) {});
    QProcess launcher;
    Stop stop{launcher};
    installation.start(launcher);

    ASSERT_TRUE(installation.waitForLog(QStringLiteral("启动流程结束 "), 40000))
        << installation.logText().toStdString();
    ASSERT_TRUE(installation.waitForLog(QStringLiteral("下载服务器列表信息失败"), 20000))
        << installation.logText().toStdString();
    const QString log = installation.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("启动流程结束 0"))) << log.toStdString();
    // The server list failure is only logged: the status line never says the list came.
    const QStringList status = statusLines(log);
    EXPECT_TRUE(status.contains(QStringLiteral("开始请求服务器列表信息")));
    EXPECT_FALSE(status.contains(QStringLiteral("服务器列表信息获取完毕")));
    // Without a catalogue of files there was nothing to fetch.
    EXPECT_FALSE(log.contains(QStringLiteral("Print 正在更新"))) << log.toStdString();
    const QStringList asked = requests.take();
    EXPECT_GE(asked.count(QStringLiteral("/update.json")), 2) << asked.join(u' ').toStdString();
    EXPECT_GE(asked.count(QStringLiteral("/srvlist.json")), 1) << asked.join(u' ').toStdString();
    EXPECT_EQ(launcher.state(), QProcess::Running) << launcher.readAll().toStdString();
}

TEST(Launcher, AGameFolderThatCannotBeMadeOrAnUnreadableRegistryDoesNotEndTheLauncher)
{
    PublisherProcess publisher(demoPublisherConfig());
    struct Case {
        const char *name;
        std::function<void(const Installation &)> prepare;
        bool gameDirMade;
        const char *noticeStatus; // what the status line says of the first game file
    };
    const Case cases[] = {
        {"game folder below a regular file",
         [](const Installation &i) {
             // Both the recorded folder and the default one lie where a file already is.
             writeFile(i.path(QStringLiteral("blocker")), "x");
             writeFile(i.path(QStringLiteral("game/QarixClient1001")), "x");
             QDir().mkpath(QFileInfo(i.registryStore()).absolutePath());
             QSettings store(i.registryStore(), QSettings::IniFormat);
             store.setValue(QStringLiteral("software/qarixclient/exepath/path1001"),
                            i.path(QStringLiteral("blocker/game/")));
         },
         false, "更新失败：notice.txt"},
        {"registry store that is a folder", [](const Installation &i) { QDir().mkpath(i.registryStore()); },
         true, "更新完成：notice.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Installation installation(publisher.url(), [](QString &) {});
        c.prepare(installation);
        QProcess launcher;
        Stop stop{launcher};
        installation.start(launcher);
        ASSERT_TRUE(installation.waitForLog(QStringLiteral("启动流程结束 "), 40000))
            << installation.logText().toStdString();
        waitUntil([] { return false; }, 1000);
        const QString log = installation.logText();
        EXPECT_TRUE(log.contains(QStringLiteral("启动流程结束 0"))) << log.toStdString();
        EXPECT_EQ(QFileInfo(installation.gameDir()).isDir(), c.gameDirMade);
        EXPECT_EQ(QFileInfo::exists(installation.gameDir() + QStringLiteral("ZelQarix/data/notice.txt")),
                  c.gameDirMade);
        const QStringList status = statusLines(log);
        EXPECT_TRUE(status.contains(QString::fromUtf8(c.noticeStatus))) << log.toStdString();
        EXPECT_EQ(status.filter(QStringLiteral("mod_tvbn.zip 未能更新")).isEmpty(), c.gameDirMade);
        // The servers still came: the launcher can be used to log in.
        EXPECT_TRUE(status.contains(QStringLiteral("服务器列表信息获取完毕")));
        EXPECT_EQ(launcher.state(), QProcess::Running) << launcher.readAll().toStdString();
    }
}

TEST(Launcher, ADamagedEmbeddedFileIsSkippedAndTheRestReleased)
{
    PublisherProcess publisher(demoPublisherConfig());
    QTemporaryDir sources;
    QByteArray text;
    for (int i = 0; i < 400; ++i)
        text += "line " + QByteArray::number(i * 7919 % 1000) + " of the release notes\n";
    writeFile(sources.filePath(QStringLiteral("damaged.txt")), text);
    writeFile(sources.filePath(QStringLiteral("intact.txt")), text);
    Installation installation(
        publisher.url(), [](QString &) {},
        [&](json &manifest) {
            manifest["files"] = json::array();
            for (const char *name : {"damaged.txt", "intact.txt"})
                manifest["files"].push_back({{"path", "ZelQarix\\docs"},
                                             {"file", sources.filePath(QLatin1String(name)).toStdString()},
                                             {"fileName", name},
                                             {"zlib", true},
                                             {"replace", false}});
        });
    // The section starts after the skin (no extra bytes here) with the first entry's 408-byte
    // header; bytes inside its zlib stream are flipped.
    QProcess info;
    info.start(QStringLiteral(ZELPACK_PATH), {QStringLiteral("info"), installation.dataFile()});
    ASSERT_TRUE(info.waitForFinished(30000));
    const json record = json::parse(info.readAllStandardOutput().toStdString());
    ASSERT_EQ(record["nExtraSize"], 0);
    const qint64 firstData = record["nSkinSize"].get<qint64>() + 408;
    {
        QFile data(installation.dataFile());
        ASSERT_TRUE(data.open(QIODevice::ReadWrite));
        ASSERT_TRUE(data.seek(firstData + 8));
        QByteArray bytes = data.read(32);
        for (char &b : bytes)
            b = char(~b);
        ASSERT_TRUE(data.seek(firstData + 8));
        data.write(bytes);
    }

    QProcess launcher;
    Stop stop{launcher};
    installation.start(launcher);
    ASSERT_TRUE(installation.waitForLog(QStringLiteral("启动流程结束 "), 40000))
        << installation.logText().toStdString();
    const QString log = installation.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("启动流程结束 0"))) << log.toStdString();
    const QStringList status = statusLines(log);
    const qsizetype begun = status.indexOf(QStringLiteral("开始释放必备文件..."));
    EXPECT_GE(begun, 0);
    EXPECT_GT(status.indexOf(QStringLiteral("释放必备文件完成..."), begun), begun);
    EXPECT_TRUE(log.contains(QStringLiteral("embedded file damaged.txt"))) << log.toStdString();
    const QDir docs(installation.gameDir() + QStringLiteral("ZelQarix/docs"));
    EXPECT_EQ(docs.entryList(QDir::Files), QStringList{QStringLiteral("intact.txt")});
    EXPECT_EQ(readFile(docs.filePath(QStringLiteral("intact.txt"))), text);
    EXPECT_EQ(launcher.state(), QProcess::Running) << launcher.readAll().toStdString();
}

} // namespace
