// The update tools against the tools a player would otherwise use, side by side on this machine:
// releasing a 200 MB zlib entry of the data file, unpacking a 512 MB package against unzip, and a
// 1 GB download (MD5 checked) from zel-publisher against curl from the same server. Peak resident
// memory is reported after each step (it only grows, so the steps run smallest first). Files live
// under /tmp/zel-bench-update and are removed at the end.
#include "core/Log.h"
#include "shell/EmbeddedFiles.h"
#include "update/EmbeddedRelease.h"
#include "update/HttpUpdateTools.h"
#include "update/ZipUnpack.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Root for every generated input, output and the publisher's content; main clears it before and
// after the run.
const QString kRoot = QStringLiteral("/tmp/zel-bench-update");

// Reads this process's resident high-water mark; ru_maxrss is in kilobytes on Linux, so 307200
// reads as 300 MB. Child tools such as unzip and curl are not counted in it.
double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Text-like bytes: a 16-letter alphabet, so deflate halves them.
void fillText(QByteArray &block, QRandomGenerator &gen)
{
    // Uses the low four bits of each generated value, so every byte is one of 'a' to 'p'; a fixed
    // seed repeats the same bytes on every run.
    for (char &c : block)
        c = char('a' + (gen.generate() & 15));
}

// Waits with no timeout; a failed start, a crash or a non-zero exit ends the whole benchmark
// process through qFatal, printing the tool's stderr.
void run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
}

// A data file section with one zlib entry of size bytes, compressed as it is made.
QString embeddedSection(qint64 size)
{
    // The header slot is first filled with kSize zero bytes and overwritten at the end, because
    // the header records the compressed size, which is known only once deflate is done.
    const QString path = kRoot + QStringLiteral("/embedded.bin");
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(QByteArray(zel::EmbeddedFileHeader::kSize, '\0'));
    z_stream z{};
    deflateInit(&z, 1);
    QRandomGenerator gen(3);
    QByteArray block(1 << 20, '\0');
    QByteArray compressed(2 << 20, '\0');
    qint64 stored = 0;
    // Input goes in 1 MiB blocks from a generator seeded with 3, deflated at zlib's fastest level;
    // 200 MiB makes 200 blocks, and only the last, once left is 1 MiB or less, is deflated with
    // Z_FINISH.
    for (qint64 left = size; left > 0 || z.avail_in > 0;) {
        const bool last = left <= block.size();
        block.resize(std::min<qint64>(left, 1 << 20));
        fillText(block, gen);
        left -= block.size();
        z.next_in = reinterpret_cast<Bytef *>(block.data());
        z.avail_in = uInt(block.size());
        // A completely filled 2 MiB output buffer means deflate may still hold output, so draining
        // repeats until some room is left.
        do {
            z.next_out = reinterpret_cast<Bytef *>(compressed.data());
            z.avail_out = uInt(compressed.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            const qint64 n = compressed.size() - z.avail_out;
            out.write(compressed.constData(), n);
            stored += n;
        } while (z.avail_out == 0);
        if (last)
            break;
    }
    deflateEnd(&z);
    zel::EmbeddedFileHeader header;
    header.Path = QStringLiteral("data");
    header.FileName = QStringLiteral("big.bin");
    header.ZLib = true;
    header.Replace = true;
    header.Size = quint32(stored);
    out.seek(0);
    out.write(header.ToBytes());
    return path;
}

void ReleaseEmbedded200MB(benchmark::State &state)
{
    const QString section = embeddedSection(200 << 20);
    // Taken after the section is built, so the gap to peak_rss_mb shows what the release added
    // above that peak.
    const double before = peakRssMb();
    for (auto _ : state) {
        auto file = std::make_unique<QFile>(section);
        file->open(QIODevice::ReadOnly);
        const qint64 end = file->size();
        zel::EmbeddedFileReader reader(std::move(file), 0, end);
        // Writes under kRoot/game/; a false return marks the step as errored instead of aborting
        // the program.
        if (!zel::ReleaseEmbeddedFiles<zel::EmbeddedFileHeader>(reader, kRoot + QStringLiteral("/game/"),
                                                                QString())) {
            state.SkipWithError("release failed");
            break;
        }
    }
    state.counters["peak_rss_mb_before"] = before;
    state.counters["peak_rss_mb"] = peakRssMb();
    state.SetBytesProcessed(state.iterations() * (qint64(200) << 20));
}

const QString &package()
{
    // A static initialiser builds the archive once per process for both unpack steps: 8 files of
    // 64 blocks of 1 MiB give 512 MiB of text.
    static const QString path = [] {
        const QString folder = kRoot + QStringLiteral("/pkgsrc");
        QDir().mkpath(folder);
        QRandomGenerator gen(5);
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < 8; ++i) {
            QFile f(folder + QStringLiteral("/part%1.dat").arg(i));
            f.open(QIODevice::WriteOnly);
            for (int mb = 0; mb < 64; ++mb) {
                fillText(block, gen);
                f.write(block);
            }
        }
        const QString zip = kRoot + QStringLiteral("/package.zip");
        QProcess p;
        p.setWorkingDirectory(folder);
        // zip runs at its fastest level from inside the folder, so the stored names are relative;
        // the source files are deleted afterwards.
        p.start(QStringLiteral("zip"),
                {QStringLiteral("-q"), QStringLiteral("-1"), QStringLiteral("-r"), zip, QStringLiteral(".")});
        p.waitForFinished(-1);
        QDir(folder).removeRecursively();
        return zip;
    }();
    return path;
}

void UnpackPackage512MB(benchmark::State &state)
{
    // Earlier steps' dirty pages are written out first, so neither side pays for them.
    package();
    ::sync();
    for (auto _ : state) {
        const QString dest = kRoot + QStringLiteral("/unpacked");
        zel::UnpackZip(package(), dest, 2);
        // Deleting the output stays out of the timing and leaves the next iteration an empty
        // destination.
        state.PauseTiming();
        QDir(dest).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = peakRssMb();
    state.SetBytesProcessed(state.iterations() * (qint64(512) << 20));
}

void UnzipTool512MB(benchmark::State &state)
{
    // Earlier steps' dirty pages are written out first, so neither side pays for them.
    package();
    ::sync();
    for (auto _ : state) {
        const QString dest = kRoot + QStringLiteral("/unzipped");
        // -o overwrites without prompting, so leftover files cannot leave unzip waiting for input.
        run(QStringLiteral("unzip"),
            {QStringLiteral("-q"), QStringLiteral("-o"), package(), QStringLiteral("-d"), dest});
        state.PauseTiming();
        QDir(dest).removeRecursively();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * (qint64(512) << 20));
}

struct Publisher {
    Publisher()
    {
        QDir().mkpath(kRoot + QStringLiteral("/content"));
        QFile big(kRoot + QStringLiteral("/content/big.bin"));
        big.open(QIODevice::WriteOnly);
        QRandomGenerator gen(9);
        QByteArray block(1 << 20, '\0');
        QCryptographicHash md5(QCryptographicHash::Md5);
        // 1 GiB of random words, which deflate cannot shrink; the MD5 is taken from the same
        // blocks as they are written, so no second read is needed.
        for (int i = 0; i < 1024; ++i) {
            gen.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
            big.write(block);
            md5.addData(block);
        }
        code = QString::fromLatin1(md5.result().toHex());
        QFile config(kRoot + QStringLiteral("/publisher.json"));
        config.open(QIODevice::WriteOnly);
        // No port is fixed here; the URL uses whatever the publisher reports under "http" in the
        // JSON on its first output line, which is awaited for up to ten seconds.
        config.write(R"({"httpPort": 0, "contentRoot": "/tmp/zel-bench-update/content"})");
        config.close();
        process.start(QStringLiteral(PUBLISHER_PATH), {config.fileName()});
        process.waitForReadyRead(10000);
        const QJsonObject ports = QJsonDocument::fromJson(process.readLine()).object();
        url = QStringLiteral("http://127.0.0.1:%1/big.bin").arg(ports.value(QStringLiteral("http")).toInt());
    }
    ~Publisher()
    {
        process.terminate();
        process.waitForFinished(10000);
    }
    QProcess process;
    QString url;
    QString code;
};

// A function-local static, so the file and server are made only when a download step first runs,
// and all three steps share them.
Publisher &publisher()
{
    static Publisher p;
    return p;
}

void DownloadTool1GB(benchmark::State &state)
{
    // Calling it before the loop keeps file generation and server start out of the timed part;
    // sync then flushes the freshly written gigabyte.
    publisher();
    ::sync();
    for (auto _ : state) {
        zel::TUpdateItem item;
        item.Url = publisher().url;
        item.Code = publisher().code;
        item.Path = QStringLiteral("dl");
        item.FileName = QStringLiteral("big.bin");
        zel::THttpUpdateTool tool(item, zel::ToolServices{});
        tool.HomePath = kRoot + u'/';
        // Both DoDownload and Setup must succeed; the item's Code is the MD5 computed when the
        // file was made.
        if (!tool.DoDownload() || !tool.Setup()) {
            state.SkipWithError("download failed");
            break;
        }
        state.PauseTiming();
        QFile::remove(kRoot + QStringLiteral("/dl/big.bin"));
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = peakRssMb();
    state.SetBytesProcessed(state.iterations() * (qint64(1) << 30));
}

void CurlTool1GB(benchmark::State &state)
{
    publisher();
    ::sync();
    for (auto _ : state) {
        // -f makes curl exit non-zero on an HTTP error, so run() aborts rather than timing an
        // error page as a download.
        run(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"),
                                     kRoot + QStringLiteral("/curl.bin"), publisher().url});
        state.PauseTiming();
        QFile::remove(kRoot + QStringLiteral("/curl.bin"));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * (qint64(1) << 30));
}

void CurlThenMd5sum1GB(benchmark::State &state)
{
    publisher();
    ::sync();
    for (auto _ : state) {
        run(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"),
                                     kRoot + QStringLiteral("/curl.bin"), publisher().url});
        // The md5sum pass gives this pair of tools the same checking work that the zel download
        // does.
        run(QStringLiteral("md5sum"), {kRoot + QStringLiteral("/curl.bin")});
        state.PauseTiming();
        QFile::remove(kRoot + QStringLiteral("/curl.bin"));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * (qint64(1) << 30));
}

} // namespace

// Each step runs once on wall-clock time, which also covers time spent in child processes; the
// steps run in registration order.
BENCHMARK(ReleaseEmbedded200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(UnpackPackage512MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(UnzipTool512MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(DownloadTool1GB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(CurlTool1GB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(CurlThenMd5sum1GB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    zel::AttachLogSinkFromEnvironment();
    // Initialize removes the benchmark flags from argc and argv before any step runs.
    benchmark::Initialize(&argc, argv);
    QDir(kRoot).removeRecursively();
    QDir().mkpath(kRoot);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir(kRoot).removeRecursively();
    return 0;
}
