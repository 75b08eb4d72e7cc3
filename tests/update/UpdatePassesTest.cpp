/*
 * Drives UpdatePasses end to end against a local publisher process. Passes writes a few files into
 * the publisher's content, points Globals at a temporary game folder and ToolServices at the
 * publisher. Its load turns item JSON into a catalogue through UpdateCatalogue::Apply, with the
 * seen list in a temporary launcher folder. FakeUpdateHost turns every host callback except
 * progress into a log line, so each test can compare the exact message sequence. Tests call
 * RegisterOnDemand, UpdateSysFiles and UpdateBgFiles in that order, then check the log,
 * g_bFilesReady, files on disk, the on-demand registry and what a later load offers again.
 */
#include "update/UpdateTestFiles.h"
#include "update/UpdatePasses.h"
#include "update/UpdateCatalogue.h"

#include "support/PublisherProcess.h"

#include "support/QtPrinters.h"

#include <QCryptographicHash>

using namespace zel;
using json = nlohmann::json;

namespace {

using update_test::names;
using update_test::write;

// Uppercase hex, the same form the catalogue fixtures use, so an entry built from served bytes
// matches them.
QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// Records what reaches the window, one line per call.
class FakeUpdateHost : public UpdateHost {
public:
    void Print(TMessageType type, const QString &message) override
    {
        // mtError lines get "E:" and every other type gets "N:", so expected logs can tell errors
        // from notices.
        log.append((type == mtError ? QStringLiteral("E:") : QStringLiteral("N:")) + message);
    }
    void PrintEx(const TUpdateItem &, const QString &message) override { log.append(message); }
    void ResetAllProgress(qint64 maximum) override { log.append(QStringLiteral("all 0..%1").arg(maximum)); }
    // With failOnFileBegin set, the throw comes from outside any per-item handling, before "begin"
    // is logged.
    void OnFileBegin() override
    {
        if (failOnFileBegin)
            throw std::runtime_error("handler failed");
        log.append(QStringLiteral("begin"));
    }
    // Progress is counted and the last pair kept, not logged, so exact log comparisons do not
    // depend on how many progress calls arrive.
    void OnProgress(qint64 total, qint64 position) override
    {
        ++progressEvents;
        lastProgress = {total, position};
    }
    void OnFileEnd() override { log.append(QStringLiteral("end")); }
    void OnBeginUpdateItem(qint64 total) override { log.append(QStringLiteral("item begin %1").arg(total)); }
    void OnEndUpdateItem() override { log.append(QStringLiteral("item end")); }

    QStringList log;
    int progressEvents = 0;
    // Holds the last (total, position) pair passed to OnProgress.
    std::pair<qint64, qint64> lastProgress;
    bool failOnFileBegin = false;
};

// Served under f/. Their MD5s go into entries, so a matching download is accepted.
const QByteArray kSys = "system file";
const QByteArray kBg = "background file";

struct Passes {
    Passes() : publisher(json::object())
    {
        // Content for the plain items, plus an album page carrying a picSign, a picture detail and
        // the fixture bitmap for the DownKind 4 item.
        write(publisher.contentPath(QStringLiteral("f/sys.dat")), kSys);
        write(publisher.contentPath(QStringLiteral("f/bg.dat")), kBg);
        write(publisher.contentPath(QStringLiteral("al/a.html")), "picSign: 'p1'");
        write(publisher.contentPath(QStringLiteral("picture/detail/p1")),
              R"({"picture_name":"1","img_src_ac":"${base}/al/1.bmp"})");
        QFile bitmap(QStringLiteral(FIXTURE_DIR "/album_pic_1.bmp"));
        EXPECT_TRUE(bitmap.open(QIODevice::ReadOnly));
        write(publisher.contentPath(QStringLiteral("al/1.bmp")), bitmap.readAll());
        // The trailing '/' matters because destinations are joined directly onto uHomePath.
        globals.uHomePath = game.path() + u'/';
        services.albumService = publisher.url();
        services.stallMs = 5000;
        // A short first retry pause keeps the tests with failing items quick.
        services.retry.firstPauseMs = 20;
    }

    // The catalogue as the launcher reads it, with the seen list beside the launcher.
    void load(const std::string &items)
    {
        // Each call makes a new UpdateCatalogue, so the seen list is read afresh. A second load
        // therefore offers only what earlier passes did not record. ${base} is swapped for the
        // publisher's address before Apply, and false asks for the items rather than only the
        // header.
        const std::string text = R"({"UpdateItem": [)" + items + "]}";
        catalogue = std::make_unique<UpdateCatalogue>(info, launcher.filePath(QStringLiteral("DirMd5.txt")));
        info.UpdateItems.Clear();
        QString expanded = QString::fromStdString(text);
        expanded.replace(QStringLiteral("${base}"), publisher.url());
        catalogue->Apply(expanded, false);
    }

    // A fresh UpdatePasses over the shared members. The catalogue pointer lets items that become
    // current be recorded in the seen list.
    UpdatePasses passes() { return UpdatePasses(host, info, globals, services, catalogue.get()); }

    PublisherProcess publisher;
    QTemporaryDir game;
    QTemporaryDir launcher;
    TServerInfo info;
    Globals globals;
    ToolServices services;
    FakeUpdateHost host;
    std::unique_ptr<UpdateCatalogue> catalogue;
};

// Every entry uses Path "data". An empty md5 yields an empty Md5 field, and kind defaults to 0.
std::string entry(const QString &md5, const char *url, const char *name, int downType, int kind = 0)
{
    return json{{"Md5", md5.toStdString()}, {"Url", url},           {"Path", "data"},
                {"FileName", name},         {"DownType", downType}, {"DownKind", kind}}
        .dump();
}

} // namespace

TEST(UpdatePasses, SystemItemsThenBackgroundItemsWithProgressAndTheReadyFlag)
{
    Passes p;
    // Two system items (sys and album, DownKind 4), one background item, and two on-demand items
    // whose names differ only in letter case.
    p.load(entry(md5Of(kBg), "${base}/f/bg.dat", "bg.dat", 1) + ","
           + entry(md5Of(kSys), "${base}/f/sys.dat", "sys.dat", 0) + ","
           + entry(md5Of("first part, "), "${base}/al/a.html", "album.dat", 0, 4) + ","
           + entry(QString(), "${base}/f/od.dat", "Data\\Map1.dat", 2) + ","
           + entry(QStringLiteral("1"), "${base}/f/other.dat", "data\\map1.DAT", 2));
    TFileDownManager registry;
    UpdatePasses passes = p.passes();
    passes.RegisterOnDemand(registry);
    passes.UpdateSysFiles();
    // The system pass leaves the flag unset while background items remain.
    EXPECT_FALSE(p.globals.g_bFilesReady) << "a background pass follows";
    passes.UpdateBgFiles();
    EXPECT_TRUE(p.globals.g_bFilesReady);

    // "all 0..2" counts only the DownType 0 items. The album item adds its own item begin and end
    // lines, and each pass ends with its notice.
    EXPECT_EQ(p.host.log, (names({
                              "all 0..2",
                              "begin",
                              "正在检查：sys.dat",
                              "正在更新：sys.dat",
                              "更新完成：sys.dat",
                              "end",
                              "begin",
                              "正在检查：album.dat",
                              "正在更新：album.dat",
                              "item begin 1",
                              "item end",
                              "更新完成：album.dat",
                              "end",
                              "N:关键更新完成,请进入游戏",
                              "all 0..1",
                              "begin",
                              "正在检查：bg.dat",
                              "正在更新：bg.dat",
                              "更新完成：bg.dat",
                              "end",
                              "N:所有后台文件更新完成...",
                          })));
    EXPECT_GT(p.host.progressEvents, 0);
    // The last progress report comes from the background pass: the whole of bg.dat.
    EXPECT_EQ(p.host.lastProgress, std::make_pair(qint64(kBg.size()), qint64(kBg.size())));

    // The two on-demand names collapse to one entry, stored uppercased, keeping the first item's
    // URL and found by a lookup in another case.
    ASSERT_EQ(registry.count(), 1);
    const TFileItem *onDemand = registry.FindFile(QStringLiteral("DATA\\map1.dat"));
    ASSERT_TRUE(onDemand);
    EXPECT_EQ(onDemand->FileName, QStringLiteral("DATA\\MAP1.DAT"));
    EXPECT_EQ(onDemand->Url, p.publisher.url() + QStringLiteral("/f/od.dat")) << "the first item's address";
    EXPECT_EQ(onDemand->State, ftNormal);

    // Every item that became current is recorded; the next start offers none of them again.
    Passes nextStart;
    // The copied seen list holds all three items that became current, so the new load lists none.
    QFile::copy(p.launcher.filePath(QStringLiteral("DirMd5.txt")),
                nextStart.launcher.filePath(QStringLiteral("DirMd5.txt")));
    nextStart.load(entry(md5Of(kBg), "${base}/f/bg.dat", "bg.dat", 1) + ","
                   + entry(md5Of(kSys), "${base}/f/sys.dat", "sys.dat", 0) + ","
                   + entry(md5Of("first part, "), "${base}/al/a.html", "album.dat", 0, 4));
    EXPECT_EQ(nextStart.info.FileCount(), 0);
}

TEST(UpdatePasses, AFailedItemIsOfferedAgainAtTheNextStart)
{
    Passes p;
    write(p.game.filePath(QStringLiteral("data/sys.dat")), "old");
    // The sys.dat MD5 does not match the served bytes, and gone.dat points at an unserved file, so
    // both items fail.
    const std::string items =
        entry(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), "${base}/f/sys.dat", "sys.dat", 0) + ","
        + entry(md5Of(kBg), "${base}/f/missing.dat", "gone.dat", 0);
    p.load(items);
    p.passes().UpdateSysFiles();
    EXPECT_TRUE(p.host.log.contains(QStringLiteral("更新失败：sys.dat")));
    EXPECT_TRUE(p.host.log.contains(QStringLiteral("更新失败：gone.dat")));
    EXPECT_TRUE(p.host.log.contains(QStringLiteral("N:关键更新完成,请进入游戏")));
    // With no background items, the system pass alone sets the flag even though both items failed.
    EXPECT_TRUE(p.globals.g_bFilesReady) << "no background items";
    QFile old(p.game.filePath(QStringLiteral("data/sys.dat")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");

    // Neither failed item was recorded, so a reload offers both again.
    p.load(items);
    EXPECT_EQ(p.info.FileCount(), 2);
}

TEST(UpdatePasses, DisabledItemsAndAFailingHandler)
{
    Passes p;
    p.load(entry(md5Of(kSys), "${base}/f/sys.dat", "sys.dat", 0) + ","
           + entry(md5Of(kBg), "${base}/f/bg.dat", "bg.dat", 1));
    // Disabled items still count in "all 0..1" but log no begin or end.
    for (qsizetype i = 0; i < p.info.UpdateItems.Count(); ++i)
        p.info.UpdateItems.GetItem(i)->Enable = false;
    p.passes().UpdateSysFiles();
    EXPECT_EQ(p.host.log, (names({"all 0..1", "N:关键更新完成,请进入游戏"})));
    // The disabled background item keeps the flag unset.
    EXPECT_FALSE(p.globals.g_bFilesReady);

    // An error outside the per-item handling ends the pass in red and leaves the flag alone.
    Passes q;
    q.load(entry(md5Of(kSys), "${base}/f/sys.dat", "sys.dat", 0));
    q.host.failOnFileBegin = true;
    // The throw ends the pass straight after "all 0..1" with the error line. No notice follows and
    // the flag is untouched.
    q.passes().UpdateSysFiles();
    EXPECT_EQ(q.host.log, (names({"all 0..1", "E:更新异常..."})));
    EXPECT_FALSE(q.globals.g_bFilesReady);
}

TEST(UpdatePasses, TheDemoCatalogueInstallsThroughEveryBackend)
{
    // Content comes from the demo folder, and the catalogue is fetched over HTTP through DoUpdate
    // rather than loaded with Apply.
    PublisherProcess publisher(json{{"contentRoot", DEMO_CONTENT}});
    QTemporaryDir game;
    QTemporaryDir launcher;
    TServerInfo info;
    info.SetResFolder(QStringLiteral("ZelResource\\"));
    UpdateCatalogue catalogue(info, launcher.filePath(QStringLiteral("DirMd5.txt")));
    catalogue.DoUpdate(publisher.url() + QStringLiteral("/update.json"), false);
    Globals globals;
    globals.uHomePath = game.path() + u'/';
    FakeUpdateHost host;
    ToolServices services;
    // The net-disk and album lookups go to the same publisher, so every backend the demo items use
    // is served locally.
    services.netDisk360Api = publisher.url();
    services.albumService = publisher.url();
    UpdatePasses passes(host, info, globals, services, &catalogue);
    TFileDownManager registry;
    passes.RegisterOnDemand(registry);
    passes.UpdateSysFiles();
    passes.UpdateBgFiles();

    EXPECT_TRUE(host.log.filter(QStringLiteral("更新失败")).isEmpty()) << host.log.join(u'\n').toStdString();
    EXPECT_TRUE(globals.g_bFilesReady);
    // A missing file reads as "<missing>", so a failed check names the gap instead of comparing an
    // empty string.
    const auto text = [&](const char *relative) {
        QFile file(game.filePath(QString::fromUtf8(relative)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                              : QStringLiteral("<missing>");
    };
    EXPECT_EQ(text("ZelQarix/data/notice.txt"), QStringLiteral("欢迎来到演示服。\r\n"));
    EXPECT_EQ(text("ZelResource/maps/map1.dat"), QStringLiteral("演示地图一\n"));
    EXPECT_EQ(text("ZelResource/maps/sub/map2.txt"), QStringLiteral("演示地图二\n"));
    EXPECT_EQ(text("ZelQarix/data/tips.txt"), QStringLiteral("后台更新的演示文件。\n"));
    EXPECT_EQ(text("ZelQarix/data/netdisk/baidu_note.txt"),
              QStringLiteral("网盘演示：经分享页找到的文件。\n"));
    EXPECT_EQ(text("ZelQarix/data/netdisk/cloud_note.txt"),
              QStringLiteral("云盘演示：经下载接口找到的文件。\n"));
    EXPECT_EQ(text("ZelQarix/data/album_note.txt"), QStringLiteral("相册演示：第一段，第二段，第三段。\n"));
    // map3.dat is an on-demand item: the passes only register it, and nothing is written to disk.
    EXPECT_FALSE(QFileInfo::exists(game.filePath(QStringLiteral("ZelResource/maps/map3.dat"))))
        << "fetched on demand only";
    EXPECT_TRUE(registry.FindFile(QStringLiteral("map3.dat")));
}
