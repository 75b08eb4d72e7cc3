/*
 * Tests the zelpack command-line tool by running it as a separate process against files a fixture
 * writes into a temporary folder. Each test first calls build, which fills the manifest's key
 * variant, packs the skin, art and payload files into out.dat, and returns that path. The tests
 * then run the info, skin, form, files and verify commands on the result and check stdout, stderr
 * and exit codes. Expected values come from parsing the authored text form with the core library,
 * so the tool's output is checked against the same parser it shares.
 */
#include "core/FormStream.h"
#include "core/FormText.h"
#include "shell/DataFile.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zel;
using json = nlohmann::ordered_json;

namespace {

// Result of one tool run; exitCode stays -1 when the process crashed, so a crash never passes for
// the tool's own codes 0, 1 or 2.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs the binary at the compile-time ZELPACK_PATH, waits up to 60 seconds, and collects stdout as
// raw bytes and stderr decoded as UTF-8.
Outcome zelpack(const QStringList &args, const QString &workDir = {})
{
    QProcess process;
    // An empty workDir keeps the test process's working directory.
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(QStringLiteral(ZELPACK_PATH), args);
    process.waitForFinished(60000);
    // A crashed process has an undefined exit code, so the exit status decides whether the code is
    // trusted.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders such as art/ or back/images/ are created first, because QFile does not create
    // them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT here returns only from this helper, not from the calling test; the gtest
    // failure is still recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, so comparing against an output the tool
    // never wrote fails the check instead of crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Explicit lengths are needed because the bytes contain NULs, which would end a plain C string
// early.
const QByteArray kPng("\x89PNG\r\n\x1A\n\0\0\0\rIHDR-start-button", 30);
const QByteArray kJpeg("\xFF\xD8\xFF\xE0 background", 14);

// Three objects (MainForm, Background, Start) with CRLF line ends; each {@path} names a file
// relative to the skin, and SetUp writes those files.
const char *kSkin = "object MainForm: TMainForm\r\n"
                    "  Caption = '\xE7\x83\xAD\xE8\xA1\x80\xE4\xBC\xA0\xE5\xA5\x87'\r\n"
                    "  ClientWidth = 977\r\n"
                    "  object Background: TuImage\r\n"
                    "    Picture.Data = {@art/bg.jpg}\r\n"
                    "  end\r\n"
                    "  object Start: TuStartBtton\r\n"
                    "    Left = 700\r\n"
                    "    Picture.Data = {@art/start.png}\r\n"
                    "    PictureHot.Data = {@art/start.png}\r\n"
                    "  end\r\n"
                    "end\r\n";

// The record values are checked one by one against the info output, and VARIANT is a placeholder
// that build replaces.
const char *kManifest = R"({
  "record": {
    "sTitle": "热血传奇",
    "ServerListURL": "local",
    "sAppName": "ZelLogin.exe",
    "sAppKey": "demo-key",
    "Promoter": 12,
    "appid": 1001,
    "sGameId": "g1",
    "sUpdateUrl": "http://127.0.0.1/update.json"
  },
  "skin": "skin.txt",
  "extraHex": "00ff00ff",
  "trailerHex": "0102030405060708",
  "keyVariant": "VARIANT",
  "files": [
    {"path": "ZelQarix\\ini", "file": "payload/launcher.ini", "replace": true},
    {"path": "$maps", "file": "payload/map.bin", "fileName": "m001.map", "zlib": true}
  ]
})";

class Zelpack : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every file the manifest and skin reference is written before any test builds.
        ASSERT_TRUE(dir.isValid());
        writeFile(path("skin.txt"), kSkin);
        writeFile(path("art/start.png"), kPng);
        writeFile(path("art/bg.jpg"), kJpeg);
        writeFile(path("payload/launcher.ini"), "[客户端]\r\nFullScreen=0\r\n");
        // 100000 identical bytes compress to a small size, which the files test uses to confirm
        // the zlib flag took effect.
        writeFile(path("payload/map.bin"), QByteArray(100000, 'm'));
    }

    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    QString build(const char *variant = "ansi")
    {
        // Each call overwrites manifest.json and out.dat, so a test that builds twice only sees
        // the last variant.
        writeFile(path("manifest.json"), QByteArray(kManifest).replace("VARIANT", variant));
        const Outcome run =
            zelpack({QStringLiteral("build"), path("manifest.json"), QStringLiteral("-o"), path("out.dat")});
        // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions
        // returning void.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return path("out.dat");
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(Zelpack, InfoGivesBackTheManifestsRecord)
{
    // Both key variants must decode to the same record.
    for (const char *variant : {"ansi", "utf16"}) {
        const Outcome run = zelpack({QStringLiteral("info"), build(variant)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const json info = json::parse(run.out.toStdString());
        const json manifest = json::parse(kManifest);
        for (const auto &[key, value] : manifest["record"].items())
            EXPECT_EQ(info[key], value) << key;
        // ServerListURL2 is absent from the manifest, so the tool reports it as empty; nExtraSize
        // 4 is the byte count of the eight hex digits in extraHex.
        EXPECT_EQ(info["ServerListURL2"], "");
        EXPECT_EQ(info["nExtraSize"], 4);
        EXPECT_GT(info["nSkinSize"].get<int>(), 0);
        EXPECT_EQ(info["keyVariant"], variant);
    }
}

TEST_F(Zelpack, SkinAndImagesComeBackAsAuthored)
{
    const QString dat = build();
    const FormObject authored =
        ParseTextForm(QString::fromUtf8(kSkin), [&](const FormObject &o, const QString &p, const QString &) {
            // What the tool must have made of the references.
            if (o.className == u"TuImage")
                return QByteArray("\x0ATJPEGImage", 11) + QByteArray::fromHex("0e000000") + kJpeg;
            // Only the owning object's class decides the expected bytes, not the property name.
            Q_UNUSED(p);
            return kPng;
        });
    DataFile dataFile(dat);
    // Reading the skin through the library must give the same object tree as the authored text
    // with the references resolved.
    EXPECT_EQ(dataFile.ReadSkin(dataFile.OpenSkin()), authored);

    const Outcome text = zelpack({QStringLiteral("skin"), dat});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    // Without -o the skin command writes the text form to stdout.
    EXPECT_EQ(ParseTextForm(DecodeTextFormFile(text.out)), authored);

    // Extract images next to a text form, then turn that text back into the same binary skin.
    const Outcome extracted =
        zelpack({QStringLiteral("skin"), dat, QStringLiteral("-o"), path("back/skin.txt"),
                 QStringLiteral("--extract-images"), path("back/images")});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.err.toStdString();
    const QString backText = DecodeTextFormFile(readFile(path("back/skin.txt")));
    // Extracted images are named Object_Property with the picture's own extension and are
    // referenced relative to the text file.
    EXPECT_TRUE(backText.contains(u"Picture.Data = {@images/Start_Picture.png}")) << backText.toStdString();
    EXPECT_EQ(readFile(path("back/images/Background_Picture.jpg")), kJpeg);
    EXPECT_EQ(readFile(path("back/images/Start_PictureHot.png")), kPng);
    const Outcome binary =
        zelpack({QStringLiteral("form"), path("back/skin.txt"), QStringLiteral("-o"), path("back.dfm")});
    ASSERT_EQ(binary.exitCode, 0) << binary.err.toStdString();
    // The form command turns the text back into a binary stream identical to the library's own
    // serialization of the authored tree.
    EXPECT_EQ(readFile(path("back.dfm")), WriteComponentStream(authored));

    const Outcome again = zelpack({QStringLiteral("form"), path("back.dfm")});
    ASSERT_EQ(again.exitCode, 0);
    // Given a binary form and no -o, the same command prints the text form, closing the round
    // trip.
    EXPECT_EQ(DecodeTextFormFile(again.out), WriteTextForm(authored));
}

TEST_F(Zelpack, FilesAreListedAndExtracted)
{
    const QString dat = build();
    const Outcome run = zelpack({QStringLiteral("files"), dat, QStringLiteral("--extract"), path("files")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const json list = json::parse(run.out.toStdString());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["path"], "ZelQarix\\ini");
    // Without a fileName in the manifest, the stored name is the base name of the source file.
    EXPECT_EQ(list[0]["fileName"], "launcher.ini");
    EXPECT_EQ(list[0]["replace"], true);
    EXPECT_EQ(list[1]["fileName"], "m001.map");
    EXPECT_EQ(list[1]["zlib"], true);
    // size is the stored size: the 100000 bytes under zlib take fewer than 1000.
    EXPECT_LT(list[1]["size"].get<int>(), 1000);
    // Backslashes in an entry's path become folders on extraction.
    EXPECT_EQ(readFile(path("files/ZelQarix/ini/launcher.ini")), readFile(path("payload/launcher.ini")));
    EXPECT_EQ(readFile(path("files/$maps/m001.map")), QByteArray(100000, 'm'));

    const Outcome verify = zelpack({QStringLiteral("verify"), dat});
    EXPECT_EQ(verify.exitCode, 0) << verify.err.toStdString();
    // The three objects are MainForm, Background and Start.
    EXPECT_TRUE(verify.out.contains("skin with 3 objects, 2 embedded files")) << verify.out.toStdString();
}

TEST_F(Zelpack, BadInputGivesAPreciseMessageAndExitCode)
{
    const QString dat = build();
    const QByteArray bytes = readFile(dat);

    QByteArray cutSkin = bytes;
    // XOR with 0x55 changes the byte at offset 40; the tool must blame the skin section and prefix
    // the file name.
    cutSkin[40] = char(cutSkin[40] ^ 0x55);
    writeFile(path("badskin.dat"), cutSkin);
    Outcome run = zelpack({QStringLiteral("verify"), path("badskin.dat")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(u"badskin.dat: skin: ")) << run.err.toStdString();

    // Cutting the file to 1000 bytes leaves a record the tool cannot read, reported under record.
    writeFile(path("short.dat"), bytes.left(1000));
    run = zelpack({QStringLiteral("verify"), path("short.dat")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(u"short.dat: record: ")) << run.err.toStdString();

    // A 21-character game id must be refused with its byte count.
    writeFile(path("manifest2.json"), R"({"record": {"sGameId": "123456789012345678901"}})");
    run = zelpack({QStringLiteral("build"), path("manifest2.json"), QStringLiteral("-o"), path("x.dat")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(u"sGameId takes 21 bytes")) << run.err.toStdString();

    writeFile(path("manifest3.json"), R"({"record": {"sTitel": "typo"}})");
    run = zelpack({QStringLiteral("build"), path("manifest3.json"), QStringLiteral("-o"), path("x.dat")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(u"unknown record field sTitel")) << run.err.toStdString();

    writeFile(path("bad.txt"), "object A: TForm\r\n  Picture.Data = {@art/missing.png}\r\nend\r\n");
    run = zelpack({QStringLiteral("form"), path("bad.txt")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(u"line 2")) << run.err.toStdString();

    // Usage errors (unknown command, missing -o, no arguments) exit with 2; data errors above exit
    // with 1.
    EXPECT_EQ(zelpack({QStringLiteral("frobnicate")}).exitCode, 2);
    EXPECT_EQ(zelpack({QStringLiteral("build"), path("manifest.json")}).exitCode, 2);
    EXPECT_EQ(zelpack({}).exitCode, 2);
    const Outcome help = zelpack({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("usage: zelpack"));
}
