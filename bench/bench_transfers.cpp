// Download figures against zel-publisher on loopback, through the launcher's resumable download:
// - throughput with the speed display fed after every block (as the status line and the update
//   window do) against the same download without it; the goal is a difference within 2 %;
// - what resuming costs: a 1 GB file cut at half, continued from its partial file, against
//   fetching the other half's bytes as part of a whole download;
// - a 200 KB/s download limit over 20 s: the counter "rate" is the bytes per second that arrived;
// - a stalled source with a mirror: the counter "seconds" is the time to a finished download with
//   a 3 s stall bound.
// The publisher and its files are set up once and removed at the end.
#include "BenchPublisher.h"
#include "core/TransferRate.h"
#include "update/ResumableDownload.h"
#include "update/TransferBudget.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

constexpr qint64 kMB = qint64(1) << 20;

struct Publisher : BenchPublisher {
    Publisher()
    {
        WriteNoise(path(QStringLiteral("content/f/256.bin")), 256 * kMB);
        WriteNoise(path(QStringLiteral("content/f/1g.bin")), 1024 * kMB);
        WriteNoise(path(QStringLiteral("content/f/stall.bin")), 16 * kMB);
        QFile::copy(path(QStringLiteral("content/f/stall.bin")), path(QStringLiteral("mirror/f/stall.bin")));
        start(R"({"contentRoot": "content", "httpPort": 0, "stallLimitMs": 600000,
            "faults": [{"path": "/f/stall.bin", "cutAfter": 1000000, "stall": true, "count": 1000}],
            "mirror": {"contentRoot": "mirror"}})");
    }
};

Publisher &publisher()
{
    static Publisher p;
    return p;
}

zel::HttpTransfer fetch(zel::ResumableDownload &download, bool showRate)
{
    zel::TransferRate rate;
    QElapsedTimer clock;
    clock.start();
    qint64 shownAt = -1;
    QString shown;
    if (showRate)
        download.progress = [&](qint64 position, qint64 total) {
            rate.add(position, clock.elapsed());
            if (shownAt >= 0 && clock.elapsed() - shownAt < 500)
                return;
            shownAt = clock.elapsed();
            shown = rate.text(total);
        };
    else
        download.progress = [](qint64, qint64) {};
    return download.Run();
}

void Download256MB(benchmark::State &state)
{
    const bool showRate = state.range(0) == 1;
    const QString url = publisher().url();
    QTemporaryDir target;
    for (auto _ : state) {
        zel::ResumableDownload download;
        download.address = url + QStringLiteral("/f/256.bin");
        download.partPath = target.filePath(QStringLiteral("256.bin"));
        download.hash = true;
        if (!fetch(download, showRate).complete)
            state.SkipWithError("download incomplete");
        state.PauseTiming();
        download.Discard();
        state.ResumeTiming();
    }
    state.SetLabel(showRate ? "speed display on" : "speed display off");
    state.SetBytesProcessed(state.iterations() * 256 * kMB);
}

// range(0) 0: the whole 1 GB; 1: its second half, continued from a partial file of the first.
void Resume1GB(benchmark::State &state)
{
    const bool resume = state.range(0) == 1;
    QTemporaryDir target;
    const QString part = target.filePath(QStringLiteral("1g.bin"));
    const QString half = target.filePath(QStringLiteral("half.bin"));
    if (resume) {
        QFile source(publisher().dir.filePath(QStringLiteral("content/f/1g.bin")));
        source.open(QIODevice::ReadOnly);
        QFile out(half);
        out.open(QIODevice::WriteOnly);
        for (qint64 i = 0; i < 512; ++i)
            out.write(source.read(kMB));
    }
    // The publisher's entity tag: the size and the modification time in milliseconds, in hex.
    const QFileInfo content(publisher().dir.filePath(QStringLiteral("content/f/1g.bin")));
    const QByteArray tag = '"' + QByteArray::number(content.size(), 16) + '-'
                           + QByteArray::number(content.lastModified().toMSecsSinceEpoch(), 16) + '"';
    for (auto _ : state) {
        state.PauseTiming();
        zel::ResumableDownload download;
        download.address = publisher().url() + QStringLiteral("/f/1g.bin");
        download.partPath = part;
        download.Discard();
        if (resume) {
            // A partial file as a cut download leaves it: the first half and its side record.
            QFile::copy(half, part);
            QFile record(zel::ResumableDownload::RecordPath(part));
            record.open(QIODevice::WriteOnly);
            record.write(download.address.toUtf8() + "\nsize " + QByteArray::number(1024 * kMB) + "\netag "
                         + tag);
        }
        // What the set-up and the last round wrote reaches the disk before the clock runs.
        ::sync();
        state.ResumeTiming();
        const zel::HttpTransfer t = fetch(download, false);
        if (!t.complete || t.received != 1024 * kMB)
            state.SkipWithError("download incomplete");
    }
    state.SetLabel(resume ? "second half, resumed" : "whole file");
    state.SetBytesProcessed(state.iterations() * (resume ? 512 : 1024) * kMB);
}

void Limit200KBps(benchmark::State &state)
{
    QTemporaryDir target;
    zel::TransferBudget::Shared().SetLimit(200 * 1024);
    double rate = 0;
    for (auto _ : state) {
        zel::ResumableDownload download;
        download.address = publisher().url() + QStringLiteral("/f/256.bin");
        download.partPath = target.filePath(QStringLiteral("limited.bin"));
        download.retry.retries = 0;
        // From the first byte on, 20 seconds.
        QElapsedTimer clock;
        qint64 firstAt = -1, position = 0;
        download.progress = [&](qint64 at, qint64) {
            if (firstAt < 0 && at > 0) {
                firstAt = 0;
                clock.start();
            }
            position = at;
            if (firstAt >= 0 && clock.elapsed() >= 20000)
                download.Stop();
        };
        download.Run();
        rate = double(position) / (double(clock.elapsed()) / 1000.0);
        download.Discard();
    }
    zel::TransferBudget::Shared().SetLimit(0);
    state.counters["rate_KBps"] = rate / 1024;
    state.counters["of_limit"] = rate / (200 * 1024);
}

void StalledSourceWithMirror(benchmark::State &state)
{
    QTemporaryDir target;
    for (auto _ : state) {
        zel::ResumableDownload download;
        download.address = publisher().url() + QStringLiteral("/f/stall.bin");
        download.mirrors = {publisher().url("mirror")};
        download.partPath = target.filePath(QStringLiteral("stall.bin"));
        download.stallMs = 3000;
        QElapsedTimer clock;
        clock.start();
        const zel::HttpTransfer t = fetch(download, false);
        state.counters["seconds"] = double(clock.elapsed()) / 1000.0;
        if (!t.complete)
            state.SkipWithError("no fall-over");
        download.Discard();
    }
}

} // namespace

BENCHMARK(Download256MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK(Resume1GB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Limit200KBps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(StalledSourceWithMirror)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
