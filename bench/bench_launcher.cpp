// The launcher as a player meets it: process start to the first paint of the skinned window,
// CPU used while the window sits idle, and resident memory with and without the news pane.
// Runs the real ZelLogin (offscreen) with the demo data file; the news pane loads from the demo
// publisher, which this program starts on its default port.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// BUILD_DIR is fixed at compile time. The launcher, zelpack, the publisher and the demo files are
// all taken from under it.
const QString kBuild = QStringLiteral(BUILD_DIR);

// One launcher process with its own temporary folder. Its destructor terminates the process and
// kills it if it has not finished within 5 s.
struct Run {
    QTemporaryDir dir;
    QProcess process;
    qint64 startedMs = 0;

    explicit Run(const QString &dataFile)
    {
        // The tmp subfolder has to exist before the start, because TMPDIR points at it.
        QDir(dir.path()).mkpath(QStringLiteral("tmp"));
        // The binary and the data file are copied side by side under the names ZelLogin and
        // ZelLogin.dat.
        QFile::copy(kBuild + QStringLiteral("/src/shell/app/ZelLogin"), dir.filePath(QStringLiteral("ZelLogin")));
        QFile::copy(dataFile, dir.filePath(QStringLiteral("ZelLogin.dat")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the launcher run without a display. HOME, TMPDIR and the log
        // all point into the run's folder, so the runs do not share files.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("ZELLOGIN_LOG"), dir.filePath(QStringLiteral("log.txt")));
        env.insert(QStringLiteral("ZELLOGIN_DEPLOY"), QStringLiteral(SOURCE_DIR "/demo/deploy.json"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The clock is read before start(), so the measured time includes creating the process.
        startedMs = QDateTime::currentMSecsSinceEpoch();
        process.start(dir.filePath(QStringLiteral("ZelLogin")), {});
        process.waitForStarted();
    }

    ~Run()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
    }

    // Milliseconds from the start to the log line, -1 when it did not come within the bound.
    qint64 until(const QString &line, int boundMs = 10000)
    {
        // Log lines begin with a millisecond timestamp. The time is taken from that stamp, not
        // from the moment a poll saw the line, so the 2 ms polling adds no error.
        static const QRegularExpression stamp(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}) "));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < boundMs) {
            // The whole log is reopened and reread on each poll while the launcher keeps
            // appending. The first line containing the text decides the result.
            QFile log(dir.filePath(QStringLiteral("log.txt")));
            if (log.open(QIODevice::ReadOnly)) {
                for (const QString &l : QString::fromUtf8(log.readAll()).split(u'\n')) {
                    if (!l.contains(line))
                        continue;
                    const auto m = stamp.match(l);
                    const QDateTime at = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
                    // Both times are milliseconds since the epoch. For example, a line stamped 412
                    // ms after startedMs gives 412.
                    return at.toMSecsSinceEpoch() - startedMs;
                }
            }
            QThread::msleep(2);
        }
        return -1;
    }

    // utime + stime of the process, in clock ticks.
    qint64 cpuTicks() const
    {
        // The comm field can hold spaces and ends with ')', so the split is taken after the last
        // ')'. That leaves the state field at index 0, which puts utime and stime (fields 14 and
        // 15 of the full line) at indices 11 and 12. A missing field reads as 0.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
        return fields.value(11).toLongLong() + fields.value(12).toLongLong();
    }

    // Resident memory in kB from the VmRSS line of /proc/<pid>/status. Returns -1 when the file
    // cannot be opened or has no such line.
    qint64 rssKb() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        return -1;
    }
};

// Takes the value at index size / 2 after sorting: index 3 for 7 runs, the upper middle value for
// an even count. Returns -1 for an empty list.
qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

// The demo data file without its news pane, packed by zelpack from the demo skin.
QString dataFileWithoutNewsPane(const QTemporaryDir &dir)
{
    QFile skin(kBuild + QStringLiteral("/demo/skin/main.txt"));
    skin.open(QIODevice::ReadOnly);
    QString text = QString::fromUtf8(skin.readAll()).remove(u'\r');
    // Carriage returns are removed first, so the "\n" anchors also match CRLF files. The pattern
    // deletes each object block indented by two spaces whose class is TuWebBrowser. Because the
    // match is non-greedy with DotMatchesEverything, it ends at the first following "  end" line.
    text.remove(QRegularExpression(QStringLiteral("\\n  object \\w+: TuWebBrowser\\n.*?\\n  end"),
                                   QRegularExpression::DotMatchesEverythingOption));
    // The edited skin and manifest are written beside the originals, since the manifest names the
    // skin by its bare file name. Both files are removed once zelpack has packed them.
    const QString skinPath = kBuild + QStringLiteral("/demo/skin/bench-no-news.txt");
    QFile out(skinPath);
    out.open(QIODevice::WriteOnly);
    out.write(text.toUtf8());
    out.close();
    QFile manifest(kBuild + QStringLiteral("/demo/skin/manifest.json"));
    manifest.open(QIODevice::ReadOnly);
    QByteArray json = manifest.readAll();
    json.replace("\"main.txt\"", "\"bench-no-news.txt\"");
    const QString manifestPath = kBuild + QStringLiteral("/demo/skin/bench-manifest.json");
    QFile m(manifestPath);
    m.open(QIODevice::WriteOnly);
    m.write(json);
    m.close();
    const QString result = dir.filePath(QStringLiteral("no-news.dat"));
    QProcess::execute(kBuild + QStringLiteral("/tools/zelpack/zelpack"),
                      {QStringLiteral("build"), manifestPath, QStringLiteral("-o"), result});
    QFile::remove(skinPath);
    QFile::remove(manifestPath);
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString demoData = kBuild + QStringLiteral("/demo/ZelLogin.dat");

    // The publisher is started on the demo config. Output ready within 5 s is taken as a sign that
    // it has started; the output itself is not read.
    QProcess publisher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELLOGIN_DEPLOY"), QStringLiteral(SOURCE_DIR "/demo/deploy.json"));
    publisher.setProcessEnvironment(env);
    publisher.start(kBuild + QStringLiteral("/tools/publisher/zel-publisher"),
                    {kBuild + QStringLiteral("/demo/publisher/config.json")});
    publisher.waitForReadyRead(5000);

    QList<qint64> paints;
    // Seven separate launchers. A run whose log line does not appear within 10 s records -1.
    for (int i = 0; i < 7; ++i) {
        Run run(demoData);
        // The Run is destroyed at the end of each iteration, so each launcher is stopped before
        // the next one starts.
        paints.append(run.until(QStringLiteral("皮肤载入完成")));
    }
    std::printf("start to first paint (demo skin, 7 runs): median %lld ms, min %lld, max %lld\n",
                static_cast<long long>(median(paints)),
                static_cast<long long>(*std::min_element(paints.begin(), paints.end())),
                static_cast<long long>(*std::max_element(paints.begin(), paints.end())));

    {
        Run run(demoData);
        run.until(QStringLiteral("载入游戏列表-完成"));
        QThread::sleep(3); // the news page loads
        // Resident memory is read before the idle window, once the news page has had 3 s to load.
        const qint64 rssWith = run.rssKb();
        const qint64 before = run.cpuTicks();
        QThread::sleep(10);
        const qint64 after = run.cpuTicks();
        // Ticks divided by clock ticks per second give CPU seconds; times 100 and over the 10 s
        // window gives percent. For example, 50 ticks at 100 per second is 0.5 s, or 5 %.
        const double percent = 100.0 * double(after - before) / double(sysconf(_SC_CLK_TCK)) / 10.0;
        std::printf("idle CPU over 10 s with the window open: %.2f %% of one core\n", percent);
        std::printf("resident memory with the news pane loaded: %lld MB (main process)\n",
                    static_cast<long long>(rssWith / 1024));
    }
    {
        QTemporaryDir dir;
        // dir is declared before run, so the packed file outlives the launcher that uses it.
        Run run(dataFileWithoutNewsPane(dir));
        run.until(QStringLiteral("载入游戏列表-完成"));
        QThread::sleep(3);
        std::printf("resident memory without the news pane: %lld MB\n", static_cast<long long>(run.rssKb() / 1024));
    }
    // The publisher is stopped last, after every launcher run has ended.
    publisher.terminate();
    publisher.waitForFinished(5000);
    return 0;
}
