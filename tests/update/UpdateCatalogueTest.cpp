/*
 * Tests UpdateCatalogue and its destination helpers against a local publisher process that serves
 * a catalogue JSON. Fixture writes the catalogue and an empty file into the publisher's content
 * and places the seen list (DirMd5.txt) in a temporary launcher folder without creating it. Each
 * test builds an UpdateCatalogue over a TServerInfo and that path, calls DoUpdate either
 * header-only or in full, and then checks the TServerInfo fields, its items and the seen list's
 * bytes, which change only through ItemCurrent. ItemDestination, UpdateDestinationFolder and
 * IsOutOfDate are called directly with fixed folders.
 */
#include "update/UpdateCatalogue.h"

#include "support/MiniHttpServer.h"
#include "support/PublisherProcess.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zel;
using json = nlohmann::json;

namespace {

// Creates the parent folder first so nested content paths can be written. An open failure goes
// unchecked here, unlike update_test::write, which asserts.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, so tests that need to tell missing from
// empty check QFile::exists instead.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each item exercises one filter. Items one and three share an MD5, so the third is a duplicate.
// Item two's MD5 is the lowercase form of the entry the first test puts in the seen list. DownType
// 258 checks truncation to a byte. LoginVerZip 2 checks that a nonzero value other than 1 does not
// mean zipped.
const QByteArray kCatalogue = R"({
  "FirstVer": "1.0.3", "FPathUrl": "http://p/patch.zip",
  "LoginURL": "http://p/ZelLogin", "LoginVerFile": "ZelLogin", "LoginVerMD5": "AA", "LoginVerZip": 2,
  "DatURL": "http://p/ZelLogin.dat", "DatVerFile": "ZelLogin.dat", "DatVerMD5": "BB", "DatVerZip": 1,
  "UpdateItem": [
    {"Md5": "11111111111111111111111111111111", "Url": "u1", "Path": "$maps", "FileName": "a.map", "Zip": 1, "DownType": 0},
    {"Md5": "abcdefabcdefabcdefabcdefabcdefab", "Url": "u2", "Path": "", "FileName": "b", "DownType": 1},
    {"Md5": "11111111111111111111111111111111", "Url": "dup", "Path": "", "FileName": "dup", "DownType": 0},
    {"Md5": "33333333333333333333333333333333", "Url": "u3", "Path": ".\\data", "FileName": "c", "DownType": 258},
    {"Md5": "44444444444444444444444444444444", "Url": "u4", "Path": "", "FileName": "d", "DownType": 3}
  ]})";

struct Fixture {
    // The publisher starts with an empty config and serves whatever is written under contentPath.
    // dirMd5 is set in the body, after launcher exists, and the file itself is left uncreated.
    Fixture() : publisher(json::object())
    {
        writeFile(publisher.contentPath(QStringLiteral("update.json")), kCatalogue);
        writeFile(publisher.contentPath(QStringLiteral("empty.json")), "");
        dirMd5 = launcher.filePath(QStringLiteral("DirMd5.txt"));
    }
    QString url(const char *path) const { return publisher.url() + QLatin1String(path); }

    PublisherProcess publisher;
    QTemporaryDir launcher;
    QString dirMd5;
    // The TServerInfo that each UpdateCatalogue built on this fixture fills in.
    TServerInfo root;
};

} // namespace

TEST(UpdateCatalogue, HeaderThenFilesAndTheSeenList)
{
    Fixture f;
    // This entry has no trailing CRLF, so appended entries must still start on a line of their
    // own, as the check at the end shows.
    writeFile(f.dirMd5, "ABCDEFABCDEFABCDEFABCDEFABCDEFAB"); // last line without its line break
    f.root.FirstZip = QStringLiteral("http://p/main.zip");
    UpdateCatalogue catalogue(f.root, f.dirMd5);

    // The header-only pass fills the header fields and no items. FirstZip stays as set because the
    // catalogue names no value for it.
    catalogue.DoUpdate(f.url("/update.json"), true);
    EXPECT_EQ(f.root.FirstVer, QStringLiteral("1.0.3"));
    EXPECT_EQ(f.root.LoginVerURL, QStringLiteral("http://p/ZelLogin"));
    EXPECT_FALSE(f.root.LoginVerZip) << "2 is a plain file";
    EXPECT_TRUE(f.root.DatVerZip);
    EXPECT_EQ(f.root.FileCount(), 0);
    EXPECT_EQ(f.root.FirstZip, QStringLiteral("http://p/main.zip"));

    // Of the five items, the ABCDEF entry drops item two and the shared MD5 drops item three. That
    // leaves u1, u3 and u4, in catalogue order.
    catalogue.DoUpdate(f.url("/update.json"), false);
    ASSERT_EQ(f.root.FileCount(), 3) << "a recorded MD5 (other letter case) and a duplicate are skipped";
    const auto &items = f.root.UpdateItems.items();
    EXPECT_EQ(items[0].Url, QStringLiteral("u1"));
    EXPECT_TRUE(items[0].Zip);
    EXPECT_EQ(items[1].DownType, 2) << "258 is kept as one byte";
    EXPECT_EQ(items[2].DownType, 3);
    EXPECT_EQ(f.root.SysFileCount(), 1);
    EXPECT_EQ(f.root.DownIfNeedFileCount(), 1);

    // Nothing is recorded before an item is current; a second fetch adds nothing in this run.
    EXPECT_EQ(readFile(f.dirMd5), QByteArray("ABCDEFABCDEFABCDEFABCDEFABCDEFAB"));
    // Within one UpdateCatalogue, items already listed are not listed again, so the count stays at
    // 3.
    catalogue.DoUpdate(f.url("/update.json"), false);
    EXPECT_EQ(f.root.FileCount(), 3);
    // Each call appends the item's Code with CRLF, in call order. The repeated 1111 call adds
    // nothing, and an empty code is ignored. The missing line break after the first entry is
    // supplied before the first append.
    catalogue.ItemCurrent(items[0].Code);
    catalogue.ItemCurrent(items[2].Code);
    catalogue.ItemCurrent(items[0].Code);
    catalogue.ItemCurrent(QString()); // nothing to recognise the item by
    EXPECT_EQ(readFile(f.dirMd5),
              QByteArray("ABCDEFABCDEFABCDEFABCDEFABCDEFAB\r\n11111111111111111111111111111111\r\n"
                         "44444444444444444444444444444444\r\n"));

    // A new run offers again what never became current.
    TServerInfo nextRun;
    // A fresh catalogue reads the seen list. The 1111, 4444 and ABCDEF entries drop items one, two
    // and five, the duplicate still drops item three, and only the 3333 item remains.
    UpdateCatalogue again(nextRun, f.dirMd5);
    again.DoUpdate(f.url("/update.json"), false);
    ASSERT_EQ(nextRun.FileCount(), 1);
    EXPECT_EQ(nextRun.UpdateItems.items()[0].Code, QStringLiteral("33333333333333333333333333333333"));
}

// A seen list that exists but cannot be read ends the fetch, and is never replaced.
TEST(UpdateCatalogue, UnreadableSeenListIsKept)
{
    Fixture f;
    // A folder at the seen list's path exists but cannot be read as a file.
    QDir().mkpath(f.dirMd5 + QStringLiteral("/kept"));
    UpdateCatalogue catalogue(f.root, f.dirMd5);
    catalogue.DoUpdate(f.url("/update.json"), false);
    // In a full fetch FirstVer is taken before the seen list is opened. The login fields and the
    // items come after it, so they stay empty when it fails.
    EXPECT_EQ(f.root.FirstVer, QStringLiteral("1.0.3")) << "read before the seen list";
    EXPECT_TRUE(f.root.LoginVerURL.isEmpty());
    EXPECT_EQ(f.root.FileCount(), 0);
    // Marking an item current afterwards must not overwrite the folder either.
    catalogue.ItemCurrent(QStringLiteral("11111111111111111111111111111111"));
    EXPECT_TRUE(QFileInfo(f.dirMd5 + QStringLiteral("/kept")).isDir());
}

// The catalogue is decoded as its answer declares; the GB family goes through the ANSI code page,
// quoted or not, in any letter case.
TEST(UpdateCatalogue, DeclaredCharacterSet)
{
    // "地图.map" in GBK, from Python: "地图.map".encode("gbk").hex() == "b5d8cdbc2e6d6170".
    const QByteArray gbk = QByteArray::fromHex("b5d8cdbc2e6d6170");
    // Each body below embeds the name's raw bytes, so the GBK cases carry bytes that are not valid
    // UTF-8. Only the Content-Type header tells the catalogue how to decode them, and the last
    // case, without a charset, must fall back to UTF-8.
    const QByteArray utf8 = QStringLiteral("地图.map").toUtf8();
    const struct {
        const char *contentType;
        QByteArray name;
    } cases[] = {
        {"application/json; charset=gbk", gbk},
        {"application/json; charset=\"GB2312\"", gbk},
        {"text/plain;Charset=Gb18030", gbk},
        {"application/json; charset=utf-8", utf8},
        {"application/json", utf8},
    };
    // One response is queued per case. The second loop makes one request per case in the same
    // order, so each request meets its own header.
    MiniHttpServer server;
    for (const auto &c : cases)
        server.respond({200,
                        R"({"UpdateItem": [{"Md5": "1", "FileName": ")" + c.name + R"("}]})",
                        {{"Content-Type", c.contentType}}});
    for (const auto &c : cases) {
        // A fresh TServerInfo and launcher folder per case keep the seen list and duplicate
        // detection from carrying over, since every case uses the same MD5 "1".
        TServerInfo root;
        QTemporaryDir launcher;
        UpdateCatalogue catalogue(root, launcher.filePath(QStringLiteral("DirMd5.txt")));
        catalogue.DoUpdate(server.url() + QStringLiteral("/update.json"), false);
        ASSERT_EQ(root.FileCount(), 1) << c.contentType;
        EXPECT_EQ(root.UpdateItems.GetItem(0)->FileName, QStringLiteral("地图.map")) << c.contentType;
    }
}

// What the catalogue names decides where a file goes; nothing may land outside the game folder.
TEST(UpdateCatalogue, DestinationsStayInsideTheGameFolder)
{
    // A "$" prefix maps into the resource folder and ".\" maps to the root. Backslashes become
    // forward slashes, and one trailing separator on Path is accepted. Any ".." component is
    // refused even when it comes back, as are drive, UNC, root-relative and absolute forms,
    // dot-only names and a FileName that is empty or ends in a separator.
    const QString res = QStringLiteral("ZelResource\\");
    const QString root = QStringLiteral("/games/zel/");
    const struct {
        const char *path;
        const char *fileName;
        const char *expected; // nullptr: refused
    } cases[] = {
        {"$maps", "a.map", "/games/zel/ZelResource/maps/a.map"},
        {"$\\maps", "a.map", "/games/zel/ZelResource/maps/a.map"},
        {".\\data", "c", "/games/zel/data/c"},
        {"", "b", "/games/zel/b"},
        {"ZelQarix/ini\\", "x.ini", "/games/zel/ZelQarix/ini/x.ini"},
        {"", "sub\\e", "/games/zel/sub/e"},
        {"..\\..\\etc", "passwd", nullptr},
        {"maps\\..\\data", "d", nullptr}, // no step up at all, even one that comes back
        {"$..\\..\\x", "f", nullptr},
        {"C:\\x", "f", nullptr},
        {"\\\\host\\share\\x", "f", nullptr},
        {"\\x", "f", nullptr},
        {"/etc", "f", nullptr},
        {"maps/..\\../x", "f", nullptr},
        {"maps\\../..\\x", "f", nullptr},
        {"", "..\\f", nullptr},
        {"", "../f", nullptr},
        {"", "C:f", nullptr},
        {".. \\x", "f", nullptr}, // Windows drops the blank: ".."
        {"...\\x", "f", nullptr},
        {"maps", "", nullptr},
        {"maps", "sub\\", nullptr},
    };
    for (const auto &c : cases) {
        TUpdateItem item;
        item.Path = QString::fromUtf8(c.path);
        item.FileName = QString::fromUtf8(c.fileName);
        // nullopt means refused. Every expected path is compared whole, including the root prefix.
        const std::optional<QString> destination = ItemDestination(item, res, root);
        if (c.expected)
            EXPECT_EQ(destination, std::optional<QString>(QString::fromUtf8(c.expected)))
                << c.path << " " << c.fileName;
        else
            EXPECT_EQ(destination, std::nullopt) << c.path << " " << c.fileName;
    }
}

// An empty body, a missing file and a loopback address on port 1 each fail the fetch. None may
// touch the header fields or items, or create the seen list.
TEST(UpdateCatalogue, EmptyOrFailedFetchesChangeNothing)
{
    Fixture f;
    f.root.FirstVer = QStringLiteral("kept");
    UpdateCatalogue catalogue(f.root, f.dirMd5);
    catalogue.DoUpdate(f.url("/empty.json"), false);
    catalogue.DoUpdate(f.url("/missing.json"), false);
    catalogue.DoUpdate(QStringLiteral("http://127.0.0.1:1/update.json"), false);
    EXPECT_EQ(f.root.FirstVer, QStringLiteral("kept"));
    EXPECT_EQ(f.root.FileCount(), 0);
    EXPECT_FALSE(QFile::exists(f.dirMd5));
}

TEST(UpdateCatalogue, DestinationFoldersAndOutOfDateFiles)
{
    // With a backslash root, the folder is built from backslashes and ends in one. "$" with an
    // empty resource folder lands directly under the root.
    const QString root = QStringLiteral("D:\\Game\\");
    EXPECT_EQ(UpdateDestinationFolder(QStringLiteral("$maps"), QStringLiteral("ZelResource\\"), root),
              QStringLiteral("D:\\Game\\ZelResource\\maps\\"));
    EXPECT_EQ(UpdateDestinationFolder(QStringLiteral("$maps"), QString(), root),
              QStringLiteral("D:\\Game\\maps\\"));
    EXPECT_EQ(UpdateDestinationFolder(QStringLiteral(".\\data"), QString(), root),
              QStringLiteral("D:\\Game\\data\\"));
    EXPECT_EQ(UpdateDestinationFolder(QString(), QString(), root), QStringLiteral("D:\\Game\\"));
    // The doubled backslash between ZelQarix and ini collapses to a single separator in the
    // result.
    EXPECT_EQ(UpdateDestinationFolder(QStringLiteral("ZelQarix\\\\ini\\"), QString(), root),
              QStringLiteral("D:\\Game\\ZelQarix\\ini\\"));

    QTemporaryDir game;
    // These checks run in order against a real folder. A missing file is out of date, a present
    // file with an empty Code is current whatever its content, a matching MD5 is current and a
    // mismatched one is not. The lowercase Code at 373 matches too.
    const QString gameRoot = game.path() + u'/';
    TUpdateItem item;
    item.Path = QStringLiteral("$maps");
    item.FileName = QStringLiteral("a.map");
    EXPECT_TRUE(IsOutOfDate(item, QStringLiteral("ZelResource\\"), gameRoot));
    writeFile(game.filePath(QStringLiteral("ZelResource/maps/a.map")), "abc");
    EXPECT_FALSE(IsOutOfDate(item, QStringLiteral("ZelResource\\"), gameRoot)) << "no MD5: any content";
    item.Code = QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
    EXPECT_FALSE(IsOutOfDate(item, QStringLiteral("ZelResource\\"), gameRoot));
    item.Code = QStringLiteral("00000000000000000000000000000000");
    EXPECT_TRUE(IsOutOfDate(item, QStringLiteral("ZelResource\\"), gameRoot));

    // A folder where the file belongs is no file.
    QDir().mkpath(game.filePath(QStringLiteral("ZelResource/maps/folder")));
    item.FileName = QStringLiteral("folder");
    item.Code.clear();
    // Here Code is empty, so only the directory at the destination can make the item out of date.
    EXPECT_TRUE(IsOutOfDate(item, QStringLiteral("ZelResource\\"), gameRoot));

    // A destination outside the game folder is never looked at, even where a matching file lies.
    writeFile(game.filePath(QStringLiteral("outside/secret")), "abc");
    // The root is game/game, so "..\outside" would reach the file written above, whose MD5
    // matches. The refused destination alone makes IsOutOfDate report true.
    QDir().mkpath(game.filePath(QStringLiteral("game")));
    TUpdateItem climbing;
    climbing.Path = QStringLiteral("..\\outside");
    climbing.FileName = QStringLiteral("secret");
    climbing.Code = QStringLiteral("900150983cd24fb0d6963f7d28e17f72"); // MD5 of "abc", RFC 1321
    EXPECT_TRUE(IsOutOfDate(climbing, QString(), game.filePath(QStringLiteral("game")) + u'/'));
}
