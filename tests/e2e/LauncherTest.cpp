// Runs the real ZelLogin against the real zel-publisher with the demo content, in a temporary
// launcher folder, home and temporary folder, and reads what the launcher logged.

#include "support/PublisherProcess.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using json = nlohmann::json;

namespace {

json readJson(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return json::parse(file.readAll().toStdString());
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The demo publisher with ports chosen by the system.
json demoPublisherConfig()
{
    json config = readJson(QStringLiteral(DEMO_PUBLISHER_DIR "/config.json"));
    config["contentRoot"] = DEMO_PUBLISHER_DIR "/content";
    config["httpPort"] = 0;
    for (json &gate : config["gates"])
        gate["port"] = 0;
    return config;
}

// A launcher folder: the launcher, a data file packed by zelpack from the demo skin with the
// given text changes, and a private home, temporary folder and log.
struct Installation {
    QTemporaryDir dir;
    QString launcher;
    QString log;

    Installation(const QString &publisherUrl, const std::function<void(QString &)> &editSkin)
        : launcher(dir.filePath(QStringLiteral("game/ZelLogin"))), log(dir.filePath(QStringLiteral("launcher.log")))
    {
        QDir(dir.path()).mkpath(QStringLiteral("game"));
        QDir(dir.path()).mkpath(QStringLiteral("home"));
        QDir(dir.path()).mkpath(QStringLiteral("tmp"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(LAUNCHER_PATH), launcher));

        QFile skinFile(QStringLiteral(DEMO_SKIN_DIR "/main.txt"));
        EXPECT_TRUE(skinFile.open(QIODevice::ReadOnly));
        QString skin = QString::fromUtf8(skinFile.readAll()).remove(u'\r');
        editSkin(skin);
        // Beside the demo art, which the skin names relative to itself.
        const QString skinPath = QStringLiteral(DEMO_SKIN_DIR "/e2e-%1.txt").arg(QCoreApplication::applicationPid());
        writeFile(skinPath, skin.toUtf8());
        json manifest = readJson(QStringLiteral(DEMO_SKIN_DIR "/manifest.json"));
        manifest["record"]["ServerListURL"] = (publisherUrl + QStringLiteral("/mod.json")).toStdString();
        manifest["record"]["sHomePage"] = (publisherUrl + QStringLiteral("/home.html")).toStdString();
        manifest["record"]["sUpdateUrl"] = (publisherUrl + QStringLiteral("/update.json")).toStdString();
        manifest["skin"] = skinPath.toStdString();
        const QString manifestPath = dir.filePath(QStringLiteral("manifest.json"));
        writeFile(manifestPath, QByteArray::fromStdString(manifest.dump()));
        QProcess zelpack;
        zelpack.start(QStringLiteral(ZELPACK_PATH),
                      {QStringLiteral("build"), manifestPath, QStringLiteral("-o"), launcher + QStringLiteral(".dat")});
        EXPECT_TRUE(zelpack.waitForFinished(60000));
        EXPECT_EQ(zelpack.exitCode(), 0) << zelpack.readAllStandardError().toStdString();
        QFile::remove(skinPath);

        json deploy = readJson(QStringLiteral(DEMO_DEPLOY));
        for (const char *member : {"accountApi", "ipEcho", "netDisk360Api", "albumService"})
            deploy[member] = publisherUrl.toStdString();
        writeFile(dir.filePath(QStringLiteral("deploy.json")), QByteArray::fromStdString(deploy.dump()));
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/.config")));
        env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("ZELLOGIN_LOG"), log);
        env.insert(QStringLiteral("ZELLOGIN_DEPLOY"), dir.filePath(QStringLiteral("deploy.json")));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        return env;
    }

    void start(QProcess &process) const
    {
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(dir.path()); // not the launcher's folder: it must go there itself
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(launcher, {});
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    QString logText() const
    {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    bool logged(const QString &text) const { return logText().contains(text); }
};

// Drops one object block of the text form, found by its component name.
void dropObject(QString &skin, const QString &name)
{
    const QRegularExpression block(QStringLiteral("\\n( *)object %1: \\w+\\n.*?\\n\\1end").arg(name),
                                   QRegularExpression::DotMatchesEverythingOption);
    const qsizetype before = skin.size();
    skin.remove(block);
    EXPECT_LT(skin.size(), before) << name.toStdString();
}

struct Stop {
    QProcess &process;
    ~Stop()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(10000))
                process.kill();
        }
    }
};

TEST(Launcher, ShowsTheDemoServersAndConnectsToTheChosenGate)
{
    PublisherProcess publisher(demoPublisherConfig());
    // Without a remember box and a server combo box, the first server is picked by itself once
    // the list is in (the deferred connection over the tree).
    Installation installation(publisher.url(), [](QString &skin) {
        for (const QString &component : skin.split(u'\n')) {
            static const QRegularExpression header(QStringLiteral("^ *object (\\w+): (TuMemoryPwCheckBox|TuServerCombobox)$"));
            const QRegularExpressionMatch m = header.match(component);
            if (m.hasMatch())
                dropObject(skin, m.captured(1));
        }
    });
    QProcess launcher;
    Stop stop{launcher};
    installation.start(launcher);

    waitUntil([&] { return installation.logged(QStringLiteral("Print 服务器状态良好")); }, 30000);
    const QString log = installation.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Print 服务器状态良好"))) << launcher.readAll().toStdString()
                                                                   << log.toStdString();
    // Every demo zone and server reached the tree.
    for (const char *text : {"GroupName(电信一区) DisplayName(龙城) StateText(-新服) SrvID(101)",
                             "GroupName(网通二区) DisplayName(比奇) StateText(-爆满) SrvID(201)",
                             "GroupName(测试区) DisplayName(内测)", "载入游戏列表-完成", "开始连接服务器 127.0.0.1:",
                             "TreeMouseDown SrvID=101"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(text))) << text;

    // The whole start-up ran: game directory made and recorded, copy installed, client package
    // unpacked, game files current and seen, shortcut on the desktop.
    waitUntil([&] { return installation.logged(QStringLiteral("启动流程结束 0")); }, 60000);
    const QDir dir(installation.dir.path());
    const QString game = dir.filePath(QStringLiteral("game/QarixClient1001/"));
    for (const QString &file : {game + QStringLiteral("ZelLogin.exe"), game + QStringLiteral("ZelLogin.dat"),
                                game + QStringLiteral("ZelQarix/GameClient.exe"),
                                game + QStringLiteral("ZelQarix/data/notice.txt"),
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

} // namespace
