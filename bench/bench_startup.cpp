// The whole start-up of the real launcher when nothing needs doing: a warm demo publisher, a
// launcher folder whose game files, client package and installed copy are all current. Measured
// from process start to the log line that ends the start-up sequence, over several starts.
// Runs ZelLogin offscreen against zel-publisher with the demo content on ports it picks.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

using json = nlohmann::json;

namespace {

// BUILD_DIR is fixed at compile time. The launcher, zelpack, the publisher config and its content
// are all read from under it.
const QString kBuild = QStringLiteral(BUILD_DIR);

// Returns an empty array when the file cannot be opened.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Does nothing when the file cannot be opened for writing.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// One launcher folder that is reused across starts. The first start fills it, and later starts
// find it as that start left it.
struct Folder {
    QTemporaryDir dir;
    // dir is declared first, so it exists before these initialisers call filePath on it.
    QString launcher = dir.filePath(QStringLiteral("game/ZelLogin"));
    QString log = dir.filePath(QStringLiteral("launcher.log"));

    explicit Folder(const QString &url)
    {
        for (const char *sub : {"game", "home", "tmp"})
            QDir(dir.path()).mkpath(QLatin1String(sub));
        QFile::copy(kBuild + QStringLiteral("/src/shell/app/ZelLogin"), launcher);
        json manifest =
            json::parse(readFile(kBuild + QStringLiteral("/demo/skin/manifest.json")).toStdString());
        // The three record addresses in the manifest are pointed at the publisher, and the skin at
        // the built demo skin's absolute path. zelpack then packs this into launcher + ".dat",
        // beside the binary in game/.
        manifest["record"]["ServerListURL"] = (url + QStringLiteral("/mod.json")).toStdString();
        manifest["record"]["sHomePage"] = (url + QStringLiteral("/home.html")).toStdString();
        manifest["record"]["sUpdateUrl"] = (url + QStringLiteral("/update.json")).toStdString();
        manifest["skin"] = (kBuild + QStringLiteral("/demo/skin/main.txt")).toStdString();
        writeFile(dir.filePath(QStringLiteral("manifest.json")), QByteArray::fromStdString(manifest.dump()));
        QProcess::execute(kBuild + QStringLiteral("/tools/zelpack/zelpack"),
                          {QStringLiteral("build"), dir.filePath(QStringLiteral("manifest.json")),
                           QStringLiteral("-o"), launcher + QStringLiteral(".dat")});
        json deploy = json::parse(readFile(QStringLiteral(SOURCE_DIR "/demo/deploy.json")).toStdString());
        // The four service addresses in deploy.json all get the same publisher base URL.
        for (const char *member : {"accountApi", "ipEcho", "netDisk360Api", "albumService"})
            deploy[member] = url.toStdString();
        writeFile(dir.filePath(QStringLiteral("deploy.json")), QByteArray::fromStdString(deploy.dump()));
    }

    // One start: milliseconds from process start to the end of the start-up sequence, with the
    // sequence's outcome and whether anything was updated; -1 when it did not end in time.
    struct Start {
        // Stays -1 when no end line matching the conditions appears within 60 s.
        qint64 ms = -1;
        QString outcome;
        bool updated = false;
    };

    Start run(const QString &until = QString())
    {
        // The previous start's log is removed first, so its end line cannot match at once.
        QFile::remove(log);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        // HOME and XDG_CONFIG_HOME lie inside the folder. Whatever the launcher keeps there lasts
        // between starts of the same Folder and goes when the folder is removed.
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/.config")));
        env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("ZELLOGIN_LOG"), log);
        env.insert(QStringLiteral("ZELLOGIN_DEPLOY"), dir.filePath(QStringLiteral("deploy.json")));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
        process.start(launcher, {});
        process.waitForStarted();

        // MultilineOption lets ^ match at the start of each line. Group 1 is the timestamp, and
        // group 2 is the number after the end marker, kept as the outcome.
        static const QRegularExpression end(
            QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}) .*启动流程结束 (\\d+)"),
            QRegularExpression::MultilineOption);
        Start start;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            const QString text = QString::fromUtf8(readFile(log));
            const QRegularExpressionMatch m = end.match(text);
            // When until is given, the end line alone is not enough: the log must also contain
            // that text before the start counts as measured.
            if (m.hasMatch() && (until.isEmpty() || text.contains(until))) {
                const QDateTime at =
                    QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
                start.ms = at.toMSecsSinceEpoch() - startedMs;
                start.outcome = m.captured(2);
                // updated is true when the given Print line appears anywhere in the log.
                start.updated = text.contains(QStringLiteral("Print 正在更新"));
                break;
            }
            QThread::msleep(2);
        }
        // The launcher is stopped once the start is measured or the 60 s bound has passed. It is
        // killed if it has not finished within 10 s.
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        return start;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir publisherDir;
    json config = json::parse(readFile(kBuild + QStringLiteral("/demo/publisher/config.json")).toStdString());
    config["contentRoot"] = (kBuild + QStringLiteral("/demo/publisher/content")).toStdString();
    // Port 0 for HTTP and for every gate lets the publisher choose the ports. It reports them as a
    // JSON object on the first line it writes.
    config["httpPort"] = 0;
    for (json &gate : config["gates"])
        gate["port"] = 0;
    writeFile(publisherDir.filePath(QStringLiteral("config.json")), QByteArray::fromStdString(config.dump()));
    QProcess publisher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELLOGIN_DEPLOY"), QStringLiteral(SOURCE_DIR "/demo/deploy.json"));
    publisher.setProcessEnvironment(env);
    publisher.setStandardErrorFile(QProcess::nullDevice());
    publisher.start(kBuild + QStringLiteral("/tools/publisher/zel-publisher"),
                    {publisherDir.filePath(QStringLiteral("config.json"))});
    // Exits with 1 when the publisher writes nothing within 10 s.
    if (!publisher.waitForReadyRead(10000)) {
        std::fprintf(stderr, "zel-publisher did not start\n");
        return 1;
    }
    const json ports = json::parse(publisher.readLine().toStdString());
    // Only the http port is used. All other addresses are derived from it.
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(ports["http"].get<int>());

    Folder folder(url);
    // The first start fills the folder: package, game files, installed copy, seen list.
    const Folder::Start first = folder.run(QStringLiteral("Print 所有后台文件更新完成..."));
    std::printf("first start, everything downloaded: %lld ms (outcome %s)\n",
                static_cast<long long>(first.ms), qPrintable(first.outcome));

    constexpr int kRuns = 9;
    QList<qint64> times;
    for (int i = 0; i < kRuns; ++i) {
        const Folder::Start start = folder.run();
        // Any start that does not end in time, ends with an outcome other than "0", or logged an
        // update stops the whole program with exit code 1. The figures therefore only cover starts
        // that had nothing to do.
        if (start.ms < 0 || start.outcome != QStringLiteral("0") || start.updated) {
            std::fprintf(stderr,
                         "start %d: %lld ms, outcome %s, updated %d: not a start with everything current\n",
                         i, static_cast<long long>(start.ms), qPrintable(start.outcome), int(start.updated));
            return 1;
        }
        times.append(start.ms);
    }
    // After sorting, first() and last() are the min and max, and times[kRuns / 2] is the median:
    // index 4 of 9.
    std::sort(times.begin(), times.end());
    std::printf(
        "start-up with everything current (%d starts): median %lld ms, min %lld, max %lld (goal < 1000)\n",
        kRuns, static_cast<long long>(times[kRuns / 2]), static_cast<long long>(times.first()),
        static_cast<long long>(times.last()));
    // The publisher is stopped only after all starts have run, since every start uses it.
    publisher.terminate();
    publisher.waitForFinished(5000);
    return 0;
}
