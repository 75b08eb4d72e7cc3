// A client package download from zel-publisher on loopback: the launcher's package file
// transfer (resume-capable, into a partial file renamed at the end) against the curl tool on the
// same file (whole process, real time). The goal is at least 0.95 of curl's throughput. The
// publisher and a 256 MB package are set up once and removed at the end.
#include "BenchPublisher.h"
#include "update/TDownLoadFile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kPackageSize = qint64(256) << 20;

struct Publisher : BenchPublisher {
    QString package;

    Publisher()
    {
        WriteNoise(path(QStringLiteral("content/client/mod_tvbn.zip")), kPackageSize);
        start(R"({"contentRoot": "content", "httpPort": 0})");
        package = url() + QStringLiteral("/client/mod_tvbn.zip");
    }
};

Publisher &publisher()
{
    static Publisher p;
    return p;
}

void PackageFileDownload256MB(benchmark::State &state)
{
    const QString url = publisher().package;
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
    const QString url = publisher().package;
    QTemporaryDir target;
    const QString out = target.filePath(QStringLiteral("mod_tvbn.zip"));
    for (auto _ : state) {
        if (QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), out, url})
            != 0)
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
