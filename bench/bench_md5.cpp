// MD5OfFile over a 1 GB file against the md5sum tool on the same file (whole process, real
// time). The file is made once in the temporary folder and removed at the end.
#include "core/Digest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

const QString &bigFile()
{
    static const QString path = [] {
        const QString p = QDir::temp().filePath(QStringLiteral("zel-bench-md5.bin"));
        QFile file(p);
        file.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        QRandomGenerator gen(7);
        for (int i = 0; i < 1024; ++i) {
            gen.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
            file.write(block);
        }
        return p;
    }();
    return path;
}

void MD5OfFile1GB(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(zel::MD5OfFile(bigFile()));
    state.SetBytesProcessed(state.iterations() * (qint64(1) << 30));
}

void Md5sumTool1GB(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess md5sum;
        md5sum.start(QStringLiteral("md5sum"), {bigFile()});
        md5sum.waitForFinished(-1);
        benchmark::DoNotOptimize(md5sum.readAllStandardOutput());
    }
    state.SetBytesProcessed(state.iterations() * (qint64(1) << 30));
}

} // namespace

BENCHMARK(MD5OfFile1GB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Md5sumTool1GB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    bigFile(); // made before any timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QFile::remove(bigFile());
    return 0;
}
