// Loading a 20,000-item update catalogue and a 10,000-server list into the models.
#include "catalogue/TServerInfo.h"
#include "update/UpdateCatalogue.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Builds a catalogue of 20,000 items. Each item except the first is prefixed with a comma, so the
// array stays valid. The arg calls fill %1 to %6 in turn, and %3 appears twice. For example, item
// 255 gets the index as 32 hex digits ending in "ff", a Path ending in "\\5" (255 % 50), Zip 1
// (255 % 2) and DownType 0 (255 % 3).
QString catalogueText()
{
    QString text = QStringLiteral(R"({"FirstVer": "1.0.0", "UpdateItem": [)");
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral(R"(%1{"Md5": "%2", "Url": "http://127.0.0.1/files/%3.pak", "Path": "$data\\%4",
            "FileName": "%3.pak", "Zip": %5, "DownType": %6})")
                    .arg(i ? QStringLiteral(",") : QString())
                    .arg(i, 32, 16, QChar(u'0'))
                    .arg(i)
                    .arg(i % 50)
                    .arg(i % 2)
                    .arg(i % 3);
    return text + QStringLiteral("]}");
}

// Makes 100 groups tagged 0 to 99 and 10,000 servers. Server i gets tag i % 100, state i % 4 + 1,
// and a port of "7" followed by i % 1000 as three digits. For example, server 1234 gets tag 34,
// state 3 and port "7234"; server 5 gets port "7005".
QString serverListText()
{
    QString text = QStringLiteral(R"({"srvRoot": "zone.example", "serverGroup": [)");
    for (int g = 0; g < 100; ++g)
        text += QStringLiteral(R"(%1{"tag": %2, "name": "第%2区"})").arg(g ? QStringLiteral(",") : QString()).arg(g);
    text += QStringLiteral(R"(], "serverData": [)");
    for (int i = 0; i < 10000; ++i)
        text += QStringLiteral(R"(%1{"tag": %2, "mainsrvid": %3, "state": %4, "srvip": "", "srvid": "%3",
            "srvname": "服务器%3", "port": "7%5"})")
                    .arg(i ? QStringLiteral(",") : QString())
                    .arg(i % 100)
                    .arg(i)
                    .arg(i % 4 + 1)
                    .arg(i % 1000, 3, 10, QChar(u'0'));
    return text + QStringLiteral("]}");
}

void LoadUpdateCatalogue20k(benchmark::State &state)
{
    // The text is built once, before the loop, so only parsing and filling the models are timed.
    const QString text = catalogueText();
    QTemporaryDir dir;
    for (auto _ : state) {
        // A fresh root on each iteration, so each load starts empty and does not add to the
        // previous round's items.
        zel::TServerInfo root;
        // The DirMd5.txt path lies in a temporary folder that is removed when the benchmark
        // returns.
        zel::UpdateCatalogue catalogue(root, dir.filePath(QStringLiteral("DirMd5.txt")));
        catalogue.Apply(text, false);
        // Using the count keeps the load from being optimised away.
        benchmark::DoNotOptimize(root.FileCount());
    }
}

void LoadServerList10k(benchmark::State &state)
{
    const QString text = serverListText();
    for (auto _ : state) {
        zel::TServerInfo root;
        // The lambda passed as the second argument returns an empty string on every call.
        root.LoadServerListFromJSONString(text, [] { return QString(); });
        benchmark::DoNotOptimize(root.ServerList.Count());
    }
}

} // namespace

// Both benchmarks report in milliseconds.
BENCHMARK(LoadUpdateCatalogue20k)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadServerList10k)->Unit(benchmark::kMillisecond);
