#pragma once

// A launcher folder for the real ZelLogin against the real zel-publisher with the demo content:
// the launcher, a data file packed by zelpack from the demo skin, and a private home, temporary
// folder and log.

#include "support/PublisherProcess.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace e2e {

using json = nlohmann::json;

inline json readJson(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return json::parse(file.readAll().toStdString());
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The demo publisher with ports chosen by the system.
inline json demoPublisherConfig()
{
    json config = readJson(QStringLiteral(DEMO_PUBLISHER_DIR "/config.json"));
    config["contentRoot"] = DEMO_PUBLISHER_DIR "/content";
    config["httpPort"] = 0;
    for (json &gate : config["gates"])
        gate["port"] = 0;
    return config;
}

// The paths the publisher was asked for, from its request log on stderr ("REQ /path status");
// each call returns what came since the last one.
class RequestLog {
public:
    explicit RequestLog(PublisherProcess &publisher) : m_publisher(publisher) {}

    QStringList take()
    {
        static const QRegularExpression line(QStringLiteral("^(?:REQ|HEAD) (\\S+) \\d+$"));
        m_pending += QString::fromUtf8(m_publisher.process().readAllStandardError());
        QStringList paths;
        const qsizetype end = m_pending.lastIndexOf(u'\n');
        if (end < 0)
            return paths;
        for (const QString &text : m_pending.left(end).split(u'\n')) {
            const QRegularExpressionMatch m = line.match(text.trimmed());
            if (m.hasMatch())
                paths.append(m.captured(1));
        }
        m_pending = m_pending.mid(end + 1);
        return paths;
    }

private:
    PublisherProcess &m_publisher;
    QString m_pending;
};

struct Installation {
    QTemporaryDir dir;
    QString launcher;
    QString log;

    // editSkin changes the demo skin's text; editManifest the zelpack manifest (paths in it are
    // relative to the installation's folder).
    Installation(const QString &publisherUrl, const std::function<void(QString &)> &editSkin,
                 const std::function<void(json &)> &editManifest = {})
        : launcher(dir.filePath(QStringLiteral("game/ZelLogin"))),
          log(dir.filePath(QStringLiteral("launcher.log")))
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
        const QString skinPath = QStringLiteral(DEMO_SKIN_DIR "/e2e-%1-%2.txt")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QFileInfo(dir.path()).fileName());
        writeFile(skinPath, skin.toUtf8());
        json manifest = readJson(QStringLiteral(DEMO_SKIN_DIR "/manifest.json"));
        manifest["record"]["ServerListURL"] = (publisherUrl + QStringLiteral("/mod.json")).toStdString();
        manifest["record"]["sHomePage"] = (publisherUrl + QStringLiteral("/home.html")).toStdString();
        manifest["record"]["sUpdateUrl"] = (publisherUrl + QStringLiteral("/update.json")).toStdString();
        manifest["skin"] = skinPath.toStdString();
        if (editManifest)
            editManifest(manifest);
        const QString manifestPath = dir.filePath(QStringLiteral("manifest.json"));
        writeFile(manifestPath, QByteArray::fromStdString(manifest.dump()));
        QProcess zelpack;
        zelpack.start(QStringLiteral(ZELPACK_PATH),
                      {QStringLiteral("build"), manifestPath, QStringLiteral("-o"), dataFile()});
        EXPECT_TRUE(zelpack.waitForFinished(60000));
        EXPECT_EQ(zelpack.exitCode(), 0) << zelpack.readAllStandardError().toStdString();
        QFile::remove(skinPath);

        json deploy = readJson(QStringLiteral(DEMO_DEPLOY));
        for (const char *member : {"accountApi", "ipEcho", "netDisk360Api", "albumService"})
            deploy[member] = publisherUrl.toStdString();
        writeFile(dir.filePath(QStringLiteral("deploy.json")), QByteArray::fromStdString(deploy.dump()));
    }

    QString dataFile() const { return launcher + QStringLiteral(".dat"); }
    QString path(const QString &relative) const { return dir.filePath(relative); }
    // Where the launcher makes its game directory when nothing else names one.
    QString gameDir() const { return dir.filePath(QStringLiteral("game/QarixClient1001/")); }
    QString registryStore() const
    {
        return dir.filePath(QStringLiteral("home/.config/ZelLogin/registry.ini"));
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
        // Qt WebEngine's own teardown deletes one of its objects through the wrong type; under
        // ASan that aborts the launcher on its way out, before it saves its settings.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   QStringLiteral("detect_leaks=0:new_delete_type_mismatch=0"));
        return env;
    }

    void start(QProcess &process) const { start(process, environment()); }

    void start(QProcess &process, const QProcessEnvironment &env) const
    {
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path()); // not the launcher's folder: it must go there itself
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(launcher, {});
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    QString logText() const { return QString::fromUtf8(readFile(log)); }

    bool logged(const QString &text) const { return logText().contains(text); }

    // Waits for a log line; true when it came.
    bool waitForLog(const QString &text, int ms) const
    {
        waitUntil([&] { return logged(text); }, ms);
        return logged(text);
    }

    // Waits for a log line past the first from characters of the log (what a later start wrote).
    bool waitForLogAfter(qsizetype from, const QString &text, int ms) const
    {
        waitUntil([&] { return logText().mid(from).contains(text); }, ms);
        return logText().mid(from).contains(text);
    }
};

// Drops one object block of the text form, found by its component name.
inline void dropObject(QString &skin, const QString &name)
{
    const QRegularExpression block(QStringLiteral("\\n( *)object %1: \\w+\\n.*?\\n\\1end").arg(name),
                                   QRegularExpression::DotMatchesEverythingOption);
    const qsizetype before = skin.size();
    skin.remove(block);
    EXPECT_LT(skin.size(), before) << name.toStdString();
}

// Without a remember box and a server combo box, the first server is picked by itself once the
// list is in (the deferred connection over the tree).
inline void dropServerPickers(QString &skin)
{
    static const QRegularExpression header(
        QStringLiteral("^ *object (\\w+): (TuMemoryPwCheckBox|TuServerCombobox)$"));
    for (const QString &component : skin.split(u'\n')) {
        const QRegularExpressionMatch m = header.match(component);
        if (m.hasMatch())
            dropObject(skin, m.captured(1));
    }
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

} // namespace e2e
