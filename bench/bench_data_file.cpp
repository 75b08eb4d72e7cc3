// Reading a data file with a 5 MB skin (record, decipher, inflate, component stream) against
// the floor of deciphering and inflating the same skin bytes alone.
#include "core/CryptoPack.h"
#include "core/FormStream.h"
#include "core/Zlib.h"
#include "shell/DataFile.h"
#include "shell/DataFileWriter.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace zel;

// Each seed gives its own fixed stream of bytes, so pictures differ from one another but are the
// same from run to run.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (auto &b : bytes)
        b = char(gen.bounded(256));
    return bytes;
}

// A skin shaped like real ones: a few large pictures and many small controls.
FormObject bigSkin()
{
    FormObject root;
    root.className = QStringLiteral("TMainForm");
    root.name = QStringLiteral("MainForm");
    root.properties.append({QStringLiteral("ClientWidth"), FormValue::fromInteger(977)});
    for (int i = 0; i < 2000; ++i) {
        FormObject child;
        // Odd indices become labels and even ones image buttons, 1,000 of each.
        child.className = i % 2 ? QStringLiteral("TuLable") : QStringLiteral("TuImageButton");
        child.name = QStringLiteral("Control%1").arg(i);
        child.properties.append({QStringLiteral("Left"), FormValue::fromInteger(i % 900)});
        child.properties.append({QStringLiteral("Top"), FormValue::fromInteger(i % 600)});
        child.properties.append(
            {QStringLiteral("Caption"), FormValue::fromString(QStringLiteral("登陆 %1").arg(i))});
        child.properties.append(
            {QStringLiteral("Font.Name"), FormValue::fromString(QStringLiteral("Tahoma"))});
        // The property is appended empty and then turned in place, through back(), into a Set
        // holding fsBold.
        child.properties.append({QStringLiteral("Font.Style"), FormValue{}});
        child.properties.back().value.type = FormValue::Type::Set;
        child.properties.back().value.set = {QStringLiteral("fsBold")};
        // Every 200th control gets a picture: ten of the 2,000. Each picture is a PNG signature
        // followed by 480 KiB of random bytes seeded by the control's index, about 4.7 MiB in all.
        // Random bytes barely shrink under compression.
        if (i % 200 == 0)
            child.properties.append(
                {QStringLiteral("Picture.Data"),
                 FormValue::fromBinary("\x89PNG\r\n\x1A\n" + randomBytes(480 * 1024, quint32(i)))});
        root.children.append(child);
    }
    return root;
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    QByteArray skinCipher;

    // Runs once. It serialises the skin to a component stream, packs it with a record into a data
    // file on disk, then opens that file. The enciphered skin bytes it keeps are what both
    // benchmarks count as processed.
    Fixture()
    {
        DataFileContent content;
        content.record.sTitle = QStringLiteral("bench");
        content.skin = WriteComponentStream(bigSkin());
        const QByteArray file = BuildDataFile(content);
        path = dir.filePath(QStringLiteral("bench.dat"));
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(file);
        out.close();
        DataFile dataFile(path);
        skinCipher = dataFile.OpenSkin();
    }
};

// The function-local static builds the file on the first call, which comes before any timed loop.
// Both benchmarks then share it.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

void ReadDataFileSkin(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        // The data file is opened afresh on each iteration, so opening it and reading its record
        // are timed along with the skin.
        DataFile dataFile(f.path);
        FormObject skin = dataFile.ReadSkin(dataFile.OpenSkin());
        benchmark::DoNotOptimize(skin.children.size());
    }
    // Both benchmarks count the enciphered skin's size, so their bytes-per-second figures compare
    // directly.
    state.SetBytesProcessed(state.iterations() * f.skinCipher.size());
}

void DecipherAndInflateFloor(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QFile file(f.path);
        file.open(QIODevice::ReadOnly);
        // Reads as many bytes as the skin cipher holds, so file input of the same size is part of
        // the floor.
        const QByteArray cipher = file.read(f.skinCipher.size());
        // The pack is built inside the loop, so key set-up is timed here too.
        CryptoPack pack(DataFile::kSkinPassPhrase);
        // Deciphering and inflating only, with no component parsing: the part of the full read
        // that the stream reader is not part of.
        QByteArray plain = ZlibInflate(pack.decipher(cipher));
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(state.iterations() * f.skinCipher.size());
}

} // namespace

BENCHMARK(ReadDataFileSkin)->Unit(benchmark::kMillisecond);
BENCHMARK(DecipherAndInflateFloor)->Unit(benchmark::kMillisecond);
