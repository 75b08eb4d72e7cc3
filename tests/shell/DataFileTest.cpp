/*
 * Tests the data-file reader DataFile against files made by BuildDataFile and against fixtures
 * from a separate writer. In a data file the skin form stream begins at offset 0, the extra bytes
 * follow it, and the embedded-file section starts at nSkinSize + nExtraSize. Error text for the
 * skin size refers to a configuration block after these, and a file with none of the three is 1720
 * bytes. Files are read from disk by path or from memory through FromBytes. Damaged sizes must
 * make a call return false or throw ZelError, never crash or allocate the claimed amount.
 */
#include "shell/DataFile.h"
#include "core/FormStream.h"
#include "core/FormText.h"
#include "core/Log.h"
#include "core/Zlib.h"
#include "shell/DataFileWriter.h"

#include "support/QtPrinters.h"
#include "support/RecordingLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zel;
using Variant = CryptoPack::KeyVariant;

namespace {

// Fills each text and number field; ServerListURL3 has 255 characters, the length the fixture
// below uses for that field, and a negative Promoter covers signed handling.
TExeInfo sampleRecord()
{
    TExeInfo r;
    r.sTitle = QStringLiteral("热血传奇登陆器");
    r.ServerListURL = QStringLiteral("http://127.0.0.1:8080/mod.json");
    r.ServerListURL2 = QStringLiteral("http://backup.example/mod.json");
    r.ServerListURL3 = QString(255, u'x');
    r.sAppName = QStringLiteral("ZelLogin.exe");
    r.sHomePage = QStringLiteral("http://home.example");
    r.sConfigAddress = QStringLiteral("cfg");
    r.sGameAddress = QStringLiteral("http://game.example/modlist");
    r.sAppKey = QStringLiteral("k3y");
    r.Promoter = -7;
    r.appid = 1001;
    r.sGameId = QStringLiteral("g20");
    r.sUpdateUrl = QStringLiteral("http://127.0.0.1:8080/update.json");
    return r;
}

FormObject sampleSkin()
{
    return ParseTextForm(QStringLiteral(
        "object MainForm: TMainForm\n  ClientWidth = 977\n"
        "  object Start: TuStartBtton\n    Left = 700\n    Picture.Data = {89504E470D0A1A0A00}\n"
        "  end\nend\n"));
}

// Writes bytes as ZelLogin.dat in a fresh temporary directory that is removed with the object; dir
// is declared before path, so it exists when path's initializer calls dir.filePath.
struct TempDataFile {
    QTemporaryDir dir;
    QString path;

    explicit TempDataFile(const DataFileContent &content) : TempDataFile(BuildDataFile(content)) {}
    // The QFile closes when the constructor returns, so the bytes are on disk before the test
    // opens path.
    explicit TempDataFile(const QByteArray &bytes) : path(dir.filePath(QStringLiteral("ZelLogin.dat")))
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

// Three entries: a plain one, a 300000-byte one stored as zlib data with its compression flag set,
// and one with no data; the 20 extra bytes include 0xFF and NUL.
DataFileContent sampleContent(Variant variant)
{
    DataFileContent c;
    c.record = sampleRecord();
    c.skin = WriteComponentStream(sampleSkin());
    c.extra = QByteArray("\xFF\x00 anything goes here", 20);
    c.trailer = QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    c.keyVariant = variant;
    c.files.append({{QStringLiteral("ZelQarix\\ini"), QStringLiteral("launcher.ini"), false, true, 0},
                    QByteArray("[客户端]\r\nx=1\r\n")});
    c.files.append({{QStringLiteral("$data"), QStringLiteral("big.bin"), true, false, 0},
                    ZlibCompress(QByteArray(300000, 'z'))});
    c.files.append({{QStringLiteral("empty"), QStringLiteral("none"), false, false, 0}, QByteArray()});
    return c;
}

// Fixtures made by tests/shell/fixtures/zeldat.py, a writer that shares no code with ours.
QString fixturePath(const char *name)
{
    // FIXTURE_DIR is a macro, joined to the slash by string-literal concatenation.
    return QStringLiteral(FIXTURE_DIR "/") + QLatin1String(name);
}

// A missing fixture fails the test but still returns an empty array, so the caller goes on with no
// data.
QByteArray fixture(const char *name)
{
    QFile file(fixturePath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

} // namespace

TEST(DataFile, NameOfTheDataFile)
{
    const struct {
        const char *exe;
        const char *dat;
    } cases[] = {
        {"C:\\exefiles\\setup.exe", "C:\\datfiles\\setup.dat"},
        {"D:\\Game\\launcher.exe", "D:\\Game\\launcher.dat"},
        {"D:\\Game\\LAUNCHER.EXE", "D:\\Game\\LAUNCHER.EXE.dat"},
        {"/opt/zel/ZelLogin", "/opt/zel/ZelLogin.dat"},
        {"/home/exe/ZelLogin", "/home/dat/ZelLogin.dat"},
    };
    // The cases show the mapping: a trailing lowercase .exe becomes .dat, while other names,
    // including .EXE, get .dat appended; the directories exefiles and exe become datfiles and dat.
    for (const auto &c : cases)
        EXPECT_EQ(DataFileName(QString::fromLatin1(c.exe)), QString::fromLatin1(c.dat));
}

TEST(DataFile, RecordFieldsSitAtTheirOffsets)
{
    const TExeInfo info = sampleRecord();
    QByteArray record = info.ToRecord();
    // The record has a fixed size of 1696 bytes whatever its field contents.
    ASSERT_EQ(record.size(), 1696);
    // These four checks pin where sTitle, sAppName, the integer fields and sGameId start; each
    // text is a length byte followed by its bytes, as the sAppName and sGameId checks show.
    EXPECT_EQ(record.mid(101, 15).toHex(), QByteArray("0ec8c8d1aab4abc6e6b5c7c2bdc6f7"));
    EXPECT_EQ(record.mid(980, 13), QByteArray("\x0cZelLogin.exe"));
    EXPECT_EQ(record.mid(1408, 8).toHex(), QByteArray("f9ffffffe9030000"));
    EXPECT_EQ(record.mid(1416, 4), QByteArray("\x03g20"));
    EXPECT_EQ(TExeInfo::FromRecord(record), info);

    // The length byte now claims 200 but the field holds 20 bytes, so the reader takes all 20: the
    // 12 characters of ZelLogin.exe plus 8 NULs of zero padding.
    record[980] = char(200); // over sAppName's 20 bytes: read only the capacity
    EXPECT_EQ(TExeInfo::FromRecord(record).sAppName, QStringLiteral("ZelLogin.exe") + QString(8, QChar(0)));

    TExeInfo tooLong = info;
    // 21 ASCII digits take 21 bytes in code page 936, one more than the field holds, so ToRecord
    // throws instead of cutting the text.
    tooLong.sGameId = QString(21, u'9');
    try {
        tooLong.ToRecord();
        FAIL() << "no error";
    } catch (const ZelError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("sGameId takes 21 bytes in code page 936; at most 20 fit"));
    }
}

TEST(DataFile, ReadsWhatThePublisherToolWritesUnderEitherKeyVariant)
{
    // The variant is found from the file alone; nothing tells DataFile which one BuildDataFile
    // used.
    for (Variant variant : {Variant::Ansi, Variant::Utf16}) {
        const DataFileContent content = sampleContent(variant);
        TempDataFile file(content);
        DataFile dataFile(file.path);
        TExeInfo info;
        QString error;
        ASSERT_TRUE(dataFile.ReadRecord(info, &error)) << error.toStdString();
        EXPECT_EQ(dataFile.keyVariant(), variant);
        EXPECT_EQ(info.sTitle, content.record.sTitle);
        EXPECT_EQ(info.ServerListURL3, content.record.ServerListURL3);
        // nExtraSize comes from the 20 extra bytes of sampleContent, not from sampleRecord.
        EXPECT_EQ(info.nExtraSize, 20);
        EXPECT_EQ(info.appid, 1001);
        // The component stream from WriteComponentStream reads back equal to the parsed form.
        EXPECT_EQ(dataFile.ReadSkin(dataFile.OpenSkin()), sampleSkin());

        EmbeddedFileReader reader = dataFile.EmbeddedFiles();
        EmbeddedFileHeader header;
        QList<QByteArray> datas;
        QStringList names;
        // next fills the header and returns false after the last entry; readData then hands over
        // that entry's data in pieces, appended here.
        while (reader.next(header)) {
            names << header.Path + u'|' + header.FileName;
            QByteArray data;
            reader.readData([&](QByteArrayView piece) { data.append(piece); });
            datas << data;
        }
        EXPECT_EQ(names, QStringList({QStringLiteral("ZelQarix\\ini|launcher.ini"),
                                      QStringLiteral("$data|big.bin"), QStringLiteral("empty|none")}));
        ASSERT_EQ(datas.size(), 3);
        EXPECT_EQ(datas[0], content.files[0].data);
        // The stored data was zlib-compressed, yet readData yields the original 300000 bytes, so
        // compressed entries come back decompressed.
        EXPECT_EQ(datas[1], QByteArray(300000, 'z'));
        EXPECT_TRUE(datas[2].isEmpty());
    }
}

TEST(DataFile, LoadExeInfoLogsItsLines)
{
    RecordingLog log;
    TempDataFile file(sampleContent(Variant::Ansi));
    TExeInfo info;
    EXPECT_TRUE(DataFile(file.path).LoadExeInfo(info, QStringLiteral("/opt/zel/ZelLogin")));
    // Detached before the comparison, so no later line joins the recorded ones.
    log.detach();
    EXPECT_EQ(
        log.lines(),
        QStringList({QStringLiteral("LoadExeInfo /opt/zel/ZelLogin"), QStringLiteral("sAppName ZelLogin.exe"),
                     QStringLiteral("sHomePage http://home.example"), QStringLiteral("sConfigAddress cfg"),
                     QStringLiteral("sGameAddress http://game.example/modlist"),
                     QStringLiteral("Promoter -7"), QStringLiteral("appid 1001")}));
}

TEST(DataFile, FilesWithoutSkinOrEmbeddedFiles)
{
    DataFileContent content;
    content.record = sampleRecord();
    TempDataFile file(content);
    // The size of a file with no skin, no extra bytes and no embedded section.
    EXPECT_EQ(QFileInfo(file.path).size(), 1720); // no skin, no extra, no section
    DataFile dataFile(file.path);
    TExeInfo info;
    ASSERT_TRUE(dataFile.ReadRecord(info));
    EXPECT_EQ(info.nSkinSize, 0);
    EXPECT_EQ(dataFile.OpenSkin().size(), 1720); // the whole file, which then fails to read
    // ReadSkin throws rather than returning an empty form.
    EXPECT_THROW(dataFile.ReadSkin(dataFile.OpenSkin()), ZelError);
    EmbeddedFileHeader header;
    EmbeddedFileReader reader = dataFile.EmbeddedFiles();
    // With no section, the first call to next already returns false.
    EXPECT_FALSE(reader.next(header));
}

TEST(DataFile, UnreadableFilesLeaveTheRecordAlone)
{
    const TExeInfo before = sampleRecord();
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.dat"));
    const QByteArray whole = BuildDataFile(sampleContent(Variant::Ansi));
    // The last 1719 bytes, one byte shorter than the smallest file above.
    TempDataFile shortFile(whole.right(1719));

    // A missing file and a short one must both make ReadRecord return false with an error text and
    // leave info exactly as it was.
    for (const QString &path : {missing, shortFile.path}) {
        TExeInfo info = before;
        QString error;
        EXPECT_FALSE(DataFile(path).ReadRecord(info, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(info, before);
    }
}

TEST(DataFile, DamagedEmbeddedSectionIsAnErrorNotACrash)
{
    DataFileContent content = sampleContent(Variant::Ansi);
    QByteArray bytes = BuildDataFile(content);
    TempDataFile intact(bytes);
    TExeInfo info;
    DataFile probe(intact.path);
    ASSERT_TRUE(probe.ReadRecord(info));
    // The first entry now claims more data than the section holds.
    const qint64 firstHeader = qint64(info.nSkinSize) + info.nExtraSize;
    bytes[firstHeader + 404] = '\xFF';
    bytes[firstHeader + 405] = '\xFF';
    bytes[firstHeader + 406] = '\xFF';
    TempDataFile damaged(bytes);
    DataFile dataFile(damaged.path);
    EmbeddedFileReader reader = dataFile.EmbeddedFiles();
    EmbeddedFileHeader header;
    try {
        // Checking the claimed size against the section, next throws a ZelError that names the
        // entry, instead of returning false or reading past the end.
        reader.next(header);
        FAIL() << "no error";
    } catch (const ZelError &e) {
        EXPECT_TRUE(e.message().contains(u"launcher.ini claims")) << e.message().toStdString();
    }
}

TEST(DataFile, RecordFromAnIndependentWriter)
{
    // record.bin: zeldat.py's record() with RECORD_VALUES, every byte outside the fields 0xEE.
    // Full-capacity texts next to their neighbours catch an offset or capacity that is one off.
    const QByteArray bytes = fixture("record.bin");
    // The fixture must be exactly one record long.
    ASSERT_EQ(bytes.size(), TExeInfo::kSize);
    const TExeInfo info = TExeInfo::FromRecord(bytes);
    const struct {
        const char *field;
        QString actual;
        QString expected;
    } fields[] = {
        {"sTitle", info.sTitle, QStringLiteral("热血传奇登陆器")},
        {"ServerListURL", info.ServerListURL, QStringLiteral("http://127.0.0.1:8080/mod.json")},
        {"ServerListURL2", info.ServerListURL2, QStringLiteral("http://backup.example/mod.json")},
        {"ServerListURL3", info.ServerListURL3, QString(255, u'u')},
        {"nSkinSize", QString::number(info.nSkinSize), QString::number(0x11223344)},
        {"nExtraSize", QString::number(info.nExtraSize), QStringLiteral("-2")},
        {"sAppName", info.sAppName, QStringLiteral("ZelLogin-20-bytes.ex")},
        {"sHomePage", info.sHomePage, QStringLiteral("http://home.example/")},
        {"sConfigAddress", info.sConfigAddress, QStringLiteral("配置")},
        {"sGameAddress", info.sGameAddress, QStringLiteral("http://game.example/modlist")},
        {"sAppKey", info.sAppKey, QString(100, u'K')},
        {"Promoter", QString::number(info.Promoter), QStringLiteral("-7")},
        {"appid", QString::number(info.appid), QStringLiteral("1001")},
        {"sGameId", info.sGameId, QString(20, u'g')},
        {"sUpdateUrl", info.sUpdateUrl, QStringLiteral("http://127.0.0.1:8080/update.json")},
    };
    for (const auto &f : fields)
        EXPECT_EQ(f.actual, f.expected) << f.field;

    // Our writer puts every field where the fixture has it and zeros everywhere else.
    QByteArray zeroGaps = bytes;
    // Each range lies between fields and is 0xEE in the fixture: the 101 bytes before sTitle, and
    // runs of 2, 3 and 3 bytes ending at 972, 1408 and the record's end at 1696.
    for (const auto &[at, length] : {std::pair{0, 101}, {970, 2}, {1405, 3}, {1693, 3}}) {
        ASSERT_EQ(bytes.mid(at, length), QByteArray(length, '\xEE')) << at;
        zeroGaps.replace(at, length, QByteArray(length, '\0'));
    }
    // With those gaps zeroed, ToRecord must match the fixture byte for byte.
    EXPECT_EQ(info.ToRecord().toHex(), zeroGaps.toHex());
}

TEST(DataFile, ReadsFilesOfAnIndependentWriterFromDiskAndMemory)
{
    // zeldat.py main(): the small form, 6 extra bytes, two entries, under each key variant.
    for (const auto &[name, variant] : {std::pair{"independent-ansi.dat", Variant::Ansi},
                                        std::pair{"independent-utf16.dat", Variant::Utf16}}) {
        for (bool inMemory : {false, true}) {
            SCOPED_TRACE(std::string(name) + (inMemory ? " in memory" : " on disk"));
            // FromBytes must read from memory what the path constructor reads from disk.
            DataFile dataFile = inMemory ? DataFile::FromBytes(fixture(name)) : DataFile(fixturePath(name));
            TExeInfo info;
            QString error;
            ASSERT_TRUE(dataFile.ReadRecord(info, &error)) << error.toStdString();
            EXPECT_EQ(dataFile.keyVariant(), variant);
            EXPECT_EQ(info.sTitle, QStringLiteral("热血传奇登陆器"));
            EXPECT_EQ(info.nExtraSize, 6);

            const FormObject skin = dataFile.ReadSkin(dataFile.OpenSkin());
            EXPECT_EQ(skin.className, QStringLiteral("TMainForm"));
            EXPECT_EQ(skin.name, QStringLiteral("MainForm"));
            ASSERT_EQ(skin.properties.size(), 2);
            EXPECT_EQ(skin.properties[0].name, QStringLiteral("ClientWidth"));
            EXPECT_EQ(skin.properties[0].value.integer, 977);
            // The second property is a UTF-8 string value, decoded to its Chinese text.
            EXPECT_EQ(skin.properties[1].value.type, FormValue::Type::Utf8String);
            EXPECT_EQ(skin.properties[1].value.text, QStringLiteral("登陆器"));

            EmbeddedFileReader reader = dataFile.EmbeddedFiles();
            EmbeddedFileHeader header;
            QStringList entries;
            while (reader.next(header)) {
                QByteArray data;
                reader.readData([&](QByteArrayView piece) { data.append(piece); });
                // Each entry becomes path|name|ZLib|Replace|its first 8 data bytes in hex; the two
                // flags print as 0 or 1.
                entries << QStringLiteral("%1|%2|%3|%4|%5")
                               .arg(header.Path, header.FileName)
                               .arg(header.ZLib)
                               .arg(header.Replace)
                               .arg(QString::fromLatin1(data.toHex().left(16)));
            }
            EXPECT_EQ(entries, QStringList({QStringLiteral("ZelQarix\\ini|launcher.ini|0|1|5bbfcdbba7b6cb5d"),
                                            QStringLiteral("$data|z.bin|1|0|7a7a7a7a7a7a7a7a")}));
        }
    }
}

TEST(DataFile, LyingSkinSizeIsAnErrorNotAnAllocation)
{
    // zeldat.py main(): a good small skin whose record claims 0x7FFFFFFF bytes, or one byte
    // more than precede the configuration block.
    for (const auto &[name, claimed] :
         {std::pair{"skin-size-7fffffff.dat", "2147483647"}, std::pair{"skin-size-into-block.dat", "74"}}) {
        for (bool inMemory : {false, true}) {
            SCOPED_TRACE(std::string(name) + (inMemory ? " in memory" : " on disk"));
            DataFile dataFile = inMemory ? DataFile::FromBytes(fixture(name)) : DataFile(fixturePath(name));
            TExeInfo info;
            // The record itself reads fine; only its skin size is wrong.
            ASSERT_TRUE(dataFile.ReadRecord(info));
            try {
                // OpenSkin compares the claimed size with the bytes before the configuration block
                // and throws before taking that many bytes.
                dataFile.OpenSkin();
                FAIL() << "no error";
            } catch (const ZelError &e) {
                EXPECT_TRUE(
                    e.message().contains(QStringLiteral("gives a skin of %1 bytes, but only 73 bytes precede "
                                                        "the configuration block")
                                             .arg(QLatin1String(claimed))))
                    << e.message().toStdString();
            }
        }
    }
}

TEST(DataFile, ARewrittenFileIsReadAnew)
{
    // The reader keeps the last record it deciphered; a file replaced on disk (a data-file
    // update) must still give its own record, not the kept one.
    DataFileContent first = sampleContent(Variant::Ansi);
    TempDataFile file(first);
    DataFile dataFile(file.path);
    TExeInfo info;
    ASSERT_TRUE(dataFile.ReadRecord(info));
    EXPECT_EQ(info.appid, 1001);
    EXPECT_EQ(dataFile.ReadSkin(dataFile.OpenSkin()).className, QStringLiteral("TMainForm"));

    // The copy changes appid, sTitle and the extra length, so a kept record would fail each check.
    DataFileContent second = first;
    second.record.appid = 2002;
    second.record.sTitle = QStringLiteral("新标题");
    second.extra = QByteArray(3, 'e');
    {
        // The scope closes the file before ReadRecord runs, so the new bytes are flushed to disk.
        QFile out(file.path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(BuildDataFile(second));
    }
    // The same DataFile instance reads again and must see the rewritten file.
    ASSERT_TRUE(dataFile.ReadRecord(info));
    EXPECT_EQ(info.appid, 2002);
    EXPECT_EQ(info.sTitle, QStringLiteral("新标题"));
    // The section start follows the new extra length of 3 bytes, not the 20 of the first file.
    EXPECT_EQ(dataFile.EmbeddedSectionStart(), qint64(info.nSkinSize) + 3);
}
