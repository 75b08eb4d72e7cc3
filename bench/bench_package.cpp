// A client package download from zel-publisher on loopback: the launcher's package file
// transfer (resume-capable, into a partial file renamed at the end) against the curl tool on the
// same file (whole process, real time). The goal is at least 0.95 of curl's throughput. The
// publisher and a 256 MB package are set up once and removed at the end.
#include "update/TDownLoadFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr qint64 kPackageSize = qint64(256) << 20;

struct Publisher {
    QTemporaryDir dir;
    QProcess process;
    QString url;

    Publisher()
    {
        QDir(dir.path()).mkpath(QStringLiteral("content/client"));
        QFile package(dir.filePath(QStringLiteral("content/client/mod_tvbn.zip")));
        package.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        QRandomGenerator gen(7);
        for (qint64 i = 0; i < kPackageSize / block.size(); ++i) {
            gen.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
            package.write(block);
        }
        package.close();
        QFile config(dir.filePath(QStringLiteral("publisher.json")));
        config.open(QIODevice::WriteOnly);
        config.write(R"({"contentRoot": "content", "httpPort": 0})");
        config.close();
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(QStringLiteral(PUBLISHER_PATH), {config.fileName()});
        process.waitForReadyRead(10000);
        const QByteArray ports = process.readLine();
        const qsizetype at = ports.indexOf("\"http\":");
        url = QStringLiteral("http://127.0.0.1:%1/client/mod_tvbn.zip")
                  .arg(ports.mid(at + 7).trimmed().split(',').value(0).split('}').value(0).trimmed().toInt());
    }

    ~Publisher()
    {
        process.terminate();
        process.waitForFinished(10000);
    }
};

Publisher &publisher()
{
    static Publisher p;
    return p;
}

void PackageFileDownload256MB(benchmark::State &state)
{
    const QString url = publisher().url;
    QTemporaryDir target;
    for (auto _ : state) {
        zel::TDownLoadFile file;
        file.FullName = target.filePath(QStringLiteral("mod_tvbn.zip"));
        file.Url = url;
        file.DownLoad();
        if (!file.DownFinish() || QFileInfo(file.FullName).size() != kPackageSize)
            state.SkipWithError("download incomplete");
        state.PauseTiming();
        QFile::remove(file.FullName);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kPackageSize);
}

void CurlDownload256MB(benchmark::State &state)
{
    const QString url = publisher().url;
    QTemporaryDir target;
    const QString out = target.filePath(QStringLiteral("mod_tvbn.zip"));
    for (auto _ : state) {
        if (QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), out, url}) != 0)
            state.SkipWithError("curl failed");
        state.PauseTiming();
        QFile::remove(out);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kPackageSize);
}

} // namespace

BENCHMARK(PackageFileDownload256MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(CurlDownload256MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
