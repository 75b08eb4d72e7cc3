/*
 * Tests for the update tools, run against a local publisher process that serves files from its
 * content folders and can answer chosen paths with error statuses, cut or stalled bodies, or a
 * second mirror copy. The Tools fixture writes that content and points the tool services at the
 * publisher. Its run helper builds a tool with TUpdateTool::CreateTool, points it at a temporary
 * game folder and records its prints and progress. It then calls Download. requests() reads back
 * which paths the publisher was asked for. Each test checks both what the tool reports and exactly
 * which files end up in or beside the game folder.
 */
#include "core/Digest.h"
#include "update/HttpTransfer.h"
#include "update/LoopbackTls.h"
#include "update/ResumableDownload.h"
#include "update/TAlbumUpdateTool.h"
#include "update/TUpdateTool.h"
#include "update/UpdateTestFiles.h"
#include "update/client/ByteCountingProxy.h"

#include "support/FileSizeLimit.h"
#include "support/PublisherProcess.h"
#include "support/RecordingLog.h"

#include "support/QtPrinters.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QTemporaryFile>

using namespace zel;
using json = nlohmann::json;

namespace {

using update_test::filesBelow;
using update_test::fixture;
using update_test::names;
using update_test::read;
using update_test::write;

// Hashed with Qt's own MD5, not the launcher's.
QString md5Of(const QByteArray &bytes)
{
    // toHex yields lower-case hex, so the result already matches a lower-case Code; some tests
    // still call toLower or pass it as is to show that either form is accepted.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The cut offsets (1000, 2500), the 100-byte stall and the 1000-byte file size limit used below
// all fall inside this body, so each fault leaves a real, non-empty prefix.
const QByteArray kBody = QByteArray("game file body ").repeated(400); // 6000 bytes

class Tools : public ::testing::Test {
protected:
    // Every path with a main-server fault gets the same body, so a fault and not missing content
    // is what fails it. Only the paths also written to the mirror can succeed by falling over;
    // gone.dat exists only there.
    Tools() : publisher(config())
    {
        for (const char *name : {"body.dat", "404.dat", "500.dat", "cut.dat", "stall.dat", "busy.dat",
                                 "flaky.dat", "resume.dat", "changed.dat"})
            write(publisher.contentPath(QStringLiteral("f/") + QLatin1String(name)), kBody);
        for (const char *name : {"resume.dat", "changed.dat", "stall.dat", "gone.dat", "500.dat"})
            write(publisher.mirrorContentPath(QStringLiteral("f/") + QLatin1String(name)), kBody);
        write(publisher.contentPath(QStringLiteral("f/empty.dat")), QByteArray());
        write(publisher.contentPath(QStringLiteral("f/pack.zip")), fixture("pack.zip"));
        write(publisher.contentPath(QStringLiteral("f/climbing.zip")), fixture("climbing.zip"));
        write(publisher.contentPath(QStringLiteral("f/cut.zip")), fixture("cut.zip"));
        // Both the 360 download API and the album service point at the publisher, so pages and
        // detail lookups are served from its content folder too.
        services.netDisk360Api = publisher.url();
        services.albumService = publisher.url();
        // The tool's stall limit is far below the publisher's stallLimitMs, so a stalled answer is
        // given up on by the tool and not ended by the server.
        services.stallMs = 1500;
        // A 20 ms first pause keeps the retry tests quick while still going through the retry
        // path.
        services.retry.firstPauseMs = 20;
        QDir().mkpath(game.path());
    }

    static json config()
    {
        // "count" is how many requests a fault answers: busy.dat fails twice and then serves the
        // file, and flaky.dat is cut three times. 1000 stands for every request these tests make.
        // The mirror has its own fault list, so 500.dat fails on both servers.
        json c = json::parse(R"({"stallLimitMs": 10000, "faults": [
              {"path": "/f/404.dat", "status": 404},
              {"path": "/f/500.dat", "status": 500, "count": 1000},
              {"path": "/f/cut.dat", "cutAfter": 1000, "count": 1000},
              {"path": "/f/stall.dat", "stall": true, "cutAfter": 100, "count": 1000},
              {"path": "/f/busy.dat", "status": 503, "count": 2},
              {"path": "/f/flaky.dat", "cutAfter": 1000, "count": 3},
              {"path": "/f/resume.dat", "cutAfter": 2500},
              {"path": "/f/changed.dat", "cutAfter": 2500}],
            "mirror": {"faults": [{"path": "/f/500.dat", "status": 500, "count": 1000}]}})");
        // The loopback TLS settings let the publisher also answer on its https address, which the
        // https link case needs.
        c["tls"] = LoopbackTlsConfig();
        return c;
    }

    QString url(const QString &path) const { return publisher.url() + path; }
    QString url(const char *path) const { return url(QString::fromUtf8(path)); }
    QString gameFile(const QString &relative) const { return game.filePath(relative); }

    // By default an item has no Code, is not a zip and is fetched over plain HTTP.
    TUpdateItem item(const QString &path, const QString &fileName, const QString &address,
                     const QString &code = {}, bool zip = false, TupDownKind kind = dkHttp)
    {
        TUpdateItem i;
        i.Path = path;
        i.FileName = fileName;
        i.Url = address;
        i.Code = code;
        i.Zip = zip;
        i.DownKind = kind;
        return i;
    }

    struct Outcome {
        bool current = false;
        QStringList prints;
        QList<std::pair<qint64, qint64>> progress;
    };

    // The callbacks capture o by reference. That is only valid because the tool is a local
    // destroyed before run returns, so no callback can outlive o.
    Outcome run(TUpdateItem &i, const QString &resFolder = {})
    {
        Outcome o;
        const std::unique_ptr<TUpdateTool> tool = TUpdateTool::CreateTool(i, services);
        EXPECT_TRUE(tool);
        // HomePath is given with a trailing '/', as every test here does; ResourcePath stays empty
        // unless a test names one.
        tool->HomePath = game.path() + u'/';
        tool->ResourcePath = resFolder;
        tool->OnPrint = [&](const TUpdateItem &, const QString &text) { o.prints.append(text); };
        tool->OnProgress = [&](const TUpdateItem &, qint64 all, qint64 at) { o.progress.append({all, at}); };
        o.current = tool->Download();
        return o;
    }

    // What the publisher was asked for, from its request log.
    QStringList requests()
    {
        // Each newLog call returns the log gathered since the previous one, so tests call
        // requests() once up front to drop earlier entries. The second-to-last space-separated
        // field of a REQ line is the requested path.
        QStringList paths;
        const QString log = QString::fromUtf8(publisher.newLog());
        for (const QString &line : log.split(u'\n'))
            if (line.contains(QStringLiteral("REQ ")))
                paths.append(line.section(u' ', -2, -2));
        return paths;
    }

    PublisherProcess publisher;
    // game is declared after outer and built from it, so this member order must stay.
    QTemporaryDir outer; // holds the game folder, so a file that leaves it is still seen
    QDir game{outer.filePath(QStringLiteral("game"))};
    ToolServices services;
};

// The three prints of a failed item in order: "checking", "updating", then "update failed", each
// followed by the item's file name.
QStringList failed(const char *name)
{
    return {QStringLiteral("正在检查：") + QLatin1String(name),
            QStringLiteral("正在更新：") + QLatin1String(name),
            QStringLiteral("更新失败：") + QLatin1String(name)};
}

// Same as failed() but ending in "update complete".
QStringList done(const char *name)
{
    return {QStringLiteral("正在检查：") + QLatin1String(name),
            QStringLiteral("正在更新：") + QLatin1String(name),
            QStringLiteral("更新完成：") + QLatin1String(name)};
}

} // namespace

TEST_F(Tools, HttpPlainItemIsVerifiedInstalledAndThenCurrent)
{
    // The backslash-separated Path is taken relative to the game folder and becomes data/maps on
    // disk.
    TUpdateItem plain = item(QStringLiteral(".\\data\\maps"), QStringLiteral("m.dat"), url("/f/body.dat"),
                             md5Of(kBody).toLower());
    const Outcome first = run(plain);
    EXPECT_TRUE(first.current);
    EXPECT_EQ(first.prints, done("m.dat"));
    EXPECT_EQ(read(gameFile(QStringLiteral("data/maps/m.dat"))), kBody);
    EXPECT_EQ(filesBelow(game.path()), names({"data/maps/m.dat"})) << "no temporary file is left";
    ASSERT_FALSE(first.progress.isEmpty());
    // The last progress report is (total, done), here 6000 of 6000 bytes.
    EXPECT_EQ(first.progress.last(), std::make_pair(qint64(kBody.size()), qint64(kBody.size())));

    // A lower-case Code equal to the file's MD5: checked, not fetched again.
    const Outcome second = run(plain);
    EXPECT_TRUE(second.current);
    EXPECT_EQ(second.prints, QStringList{QStringLiteral("正在检查：m.dat")});

    // No Code: fetched only while the file is missing.
    TUpdateItem noCode = item(QString(), QStringLiteral("free.dat"), url("/f/body.dat"));
    EXPECT_TRUE(run(noCode).current);
    write(gameFile(QStringLiteral("free.dat")), "changed locally");
    EXPECT_EQ(run(noCode).prints, QStringList{QStringLiteral("正在检查：free.dat")});
    EXPECT_EQ(read(gameFile(QStringLiteral("free.dat"))), "changed locally");
}

TEST_F(Tools, FailedTransfersInstallNothingAndLeaveTheOldFile)
{
    // All but the last case get the all-F Code, which none of these bodies matches. body.dat
    // arrives whole but fails on its wrong Code.
    const struct {
        const char *path;
        QString code;
    } cases[] = {
        {"/f/404.dat", {}},
        {"/f/500.dat", {}},
        {"/f/cut.dat", {}},
        {"/f/stall.dat", {}},
        {"/f/empty.dat", {}},
        {"/f/missing.dat", {}},
        {"/f/body.dat", QStringLiteral("0123456789ABCDEF0123456789ABCDEF")},
    };
    for (const auto &c : cases) {
        // Rewritten each time so every case starts from the same old file, whatever the previous
        // case left.
        write(gameFile(QStringLiteral("data/old.dat")), "the old file");
        TUpdateItem i = item(QStringLiteral("data"), QStringLiteral("old.dat"), url(QLatin1String(c.path)),
                             c.code.isEmpty() ? QStringLiteral("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF") : c.code);
        const Outcome o = run(i);
        EXPECT_FALSE(o.current) << c.path;
        EXPECT_EQ(o.prints, failed("old.dat")) << c.path;
        EXPECT_EQ(read(gameFile(QStringLiteral("data/old.dat"))), "the old file") << c.path;
        // A transfer cut short keeps its bytes for the next attempt; nothing else stays.
        const QString partial = gameFile(QStringLiteral("data/old.dat.zeldl"));
        // Only a transfer that had started receiving bytes leaves the .zeldl partial and the
        // .zeldl.url file beside it; an error status, a missing file or a wrong Code leaves only
        // the old file.
        if (QFileInfo::exists(partial)) {
            EXPECT_EQ(filesBelow(game.path()),
                      names({"data/old.dat", "data/old.dat.zeldl", "data/old.dat.zeldl.url"}))
                << c.path;
            EXPECT_TRUE(kBody.startsWith(read(partial))) << c.path;
            EXPECT_GT(read(partial).size(), 0) << c.path;
        } else {
            EXPECT_EQ(filesBelow(game.path()), names({"data/old.dat"})) << c.path;
        }
        // The partial left by stall.dat must be gone after the empty.dat run, so the order of
        // these cases matters to this check.
        EXPECT_EQ(QFileInfo::exists(partial),
                  QByteArray(c.path) == "/f/cut.dat" || QByteArray(c.path) == "/f/stall.dat")
            << c.path;
    }
    // A folder made for a failed item is not left behind.
    TUpdateItem fresh = item(QStringLiteral("new\\deep"), QStringLiteral("x.dat"), url("/f/missing.dat"));
    run(fresh);
    EXPECT_FALSE(QFileInfo::exists(gameFile(QStringLiteral("new"))));
}

// A 5xx or a cut transfer is tried again, up to three times, before the item fails; a 4xx is
// asked for once.
TEST_F(Tools, TransientFailuresAreRetriedAndAClientErrorIsNot)
{
    // "requests" is how many times the publisher should see the path. For a cut path it is a lower
    // bound, since Qt may re-send on its own.
    const struct {
        const char *path;
        bool current;
        int requests;
        bool cut; // the publisher cuts the first answers short
    } cases[] = {
        {"/f/busy.dat", true, 3, false}, // 503 twice, then the file
        {"/f/flaky.dat", true, 4, true}, // cut three times, then whole
        {"/f/500.dat", false, 4, false}, // always 500: three retries, then failed
        {"/f/404.dat", false, 1, false},
    };
    // Drains the log so the counts below see only this test's requests.
    requests();
    for (const auto &c : cases) {
        TUpdateItem i = item(QStringLiteral("data"), QStringLiteral("r.dat"), url(QLatin1String(c.path)),
                             md5Of(kBody).toLower());
        // The log is recorded only while this object lives, so it counts retries for this case
        // alone. "次重试" is the "retry number" phrase each retry logs.
        const RecordingLog log;
        const Outcome o = run(i);
        EXPECT_EQ(o.current, c.current) << c.path;
        EXPECT_EQ(o.prints, c.current ? done("r.dat") : failed("r.dat")) << c.path;
        const qsizetype asked = requests().count(QLatin1String(c.path));
        const qsizetype retries = log.lines().filter(QStringLiteral("次重试")).size();
        if (c.cut) {
            // Qt itself may ask again for a cut answer (a GET whose connection ended early, on a
            // busy machine): the publisher then sees a request more than the launcher's attempts,
            // and a cut Qt took care of is one retry less. Every cut and the whole answer reached
            // the publisher, and the launcher retried at most three times.
            EXPECT_GE(asked, c.requests) << c.path;
            EXPECT_GE(retries, 1) << c.path;
            EXPECT_LE(retries, 3) << c.path;
        } else {
            EXPECT_EQ(asked, c.requests) << c.path;
            // One attempt plus up to three retries: busy.dat gives 3 requests and 2 retries,
            // 500.dat gives 4 and 3, 404.dat gives 1 and 0.
            EXPECT_EQ(retries, std::min(c.requests - 1, 3)) << c.path;
        }
        if (c.current) {
            EXPECT_EQ(read(gameFile(QStringLiteral("data/r.dat"))), kBody) << c.path;
        }
        // Removed because the next case uses the same name and Code: a matching file left here
        // would just be checked and not fetched.
        QFile::remove(gameFile(QStringLiteral("data/r.dat")));
    }
}

// A cut download is kept, and the next start asks only for the rest of it, unless the file at
// the address changed meanwhile: then it is fetched whole, and never spliced.
TEST_F(Tools, ACutDownloadContinuesOnlyTheSameVersionOfTheFile)
{
    constexpr qint64 kHeads = 1024; // a response head or two
    // "another version." is 16 bytes × 375 = 6000, the same size as kBody. A size check alone can
    // therefore not tell the two versions apart.
    const QByteArray changed = QByteArray("another version.").repeated(375);
    ASSERT_EQ(changed.size(), kBody.size());
    // The proxy sits between tool and publisher and counts the bytes it forwards, which is how the
    // test sees whether the rest or the whole file was fetched.
    ByteCountingProxy proxy(quint16(QUrl(publisher.url()).port()));
    services.retry.retries = 0; // each run stands for a start of the launcher
    for (const char *path : {"/f/resume.dat", "/f/changed.dat"}) {
        const bool change = QByteArray(path) == "/f/changed.dat";
        SCOPED_TRACE(path);
        TUpdateItem first = item(QStringLiteral("data"), QStringLiteral("r.dat"),
                                 proxy.url() + QLatin1String(path), md5Of(kBody));
        EXPECT_FALSE(run(first).current);
        // With no retries the first start fails, keeping exactly the 2500 bytes sent before the
        // cut.
        EXPECT_TRUE(read(gameFile(QStringLiteral("data/r.dat.zeldl"))) == kBody.left(2500));
        if (change) {
            const QString content = publisher.contentPath(QString::fromLatin1(path).mid(1));
            write(content, changed);
            QFile file(content);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // The modification time is moved a minute ahead so the file counts as changed even if
            // it was rewritten within the same second as the first fetch.
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                         QFileDevice::FileModificationTime));
        }
        const QByteArray expected = change ? changed : kBody;
        // Zeroes the byte count so only the second start is measured.
        proxy.reset();
        TUpdateItem next = item(QStringLiteral("data"), QStringLiteral("r.dat"),
                                proxy.url() + QLatin1String(path), md5Of(expected));
        EXPECT_TRUE(run(next).current);
        EXPECT_TRUE(read(gameFile(QStringLiteral("data/r.dat"))) == expected);
        EXPECT_EQ(filesBelow(game.path()), names({"data/r.dat"}));
        // resume.dat needs the remaining 6000 − 2500 = 3500 bytes, and changed.dat all 6000. The
        // upper bound allows kHeads for response heads, so a whole refetch of resume.dat would
        // fail it.
        const qint64 body = change ? expected.size() : expected.size() - 2500;
        EXPECT_GE(proxy.served(), body);
        EXPECT_LT(proxy.served(), body + kHeads);
        QFile::remove(gameFile(QStringLiteral("data/r.dat")));
    }
}

// With a mirror named, a source that fails or stalls hands over to the next at once, each
// asked once.
TEST_F(Tools, AFailedOrStalledSourceFallsOverToTheMirror)
{
    services.mirrors = {publisher.mirrorUrl()};
    const struct {
        const char *path;
        bool current;
    } cases[] = {
        {"/f/stall.dat", true}, // stalls after 100 bytes here, whole on the mirror
        {"/f/gone.dat", true},  // only on the mirror
        {"/f/500.dat", false},  // 500 on both
    };
    for (const auto &c : cases) {
        publisher.newLog();
        TUpdateItem i =
            item(QStringLiteral("data"), QStringLiteral("m.dat"), url(QLatin1String(c.path)), md5Of(kBody));
        const Outcome o = run(i);
        EXPECT_EQ(o.current, c.current) << c.path;
        const QString log = QString::fromUtf8(publisher.newLog());
        EXPECT_EQ(log.count(QStringLiteral("mirror REQ %1 ").arg(QLatin1String(c.path))), 1) << c.path;
        // "REQ path " also matches the mirror's "mirror REQ path " line, so 2 here together with 1
        // above means one request to each server and no retry of either.
        EXPECT_EQ(log.count(QStringLiteral("REQ %1 ").arg(QLatin1String(c.path))), 2)
            << c.path << ": once each";
        if (c.current) {
            EXPECT_EQ(read(gameFile(QStringLiteral("data/m.dat"))), kBody) << c.path;
        }
        QFile::remove(gameFile(QStringLiteral("data/m.dat")));
    }
}

TEST(Mirrors, TheSameFileOnAnotherServer)
{
    // An empty expected value means no mirror address can be made.
    const struct {
        const char *address, *mirror, *expected;
    } cases[] = {
        {"http://main.example/f/a.zip", "http://m.example:8080", "http://m.example:8080/f/a.zip"},
        {"http://main.example/f/a.zip?v=2", "https://m.example/base/", "https://m.example/base/f/a.zip?v=2"},
        {"http://main.example/f/%E5%8C%85.zip", "http://m.example/cdn",
         "http://m.example/cdn/f/%E5%8C%85.zip"},
        {"http://main.example/f/a.zip", "file:///tmp/x", ""},
        {"http://main.example/f/a.zip", "m.example", ""},
        {"ftp://main.example/f/a.zip", "http://m.example", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MirroredAddress(QString::fromUtf8(c.address), QString::fromUtf8(c.mirror)),
                  QString::fromUtf8(c.expected))
            << c.address << " on " << c.mirror;
    // The original address comes first. A mirror on the original's own host, a repeat of an
    // earlier mirror and an unusable entry are all dropped, leaving one extra address.
    EXPECT_EQ(MirroredAddresses(QStringLiteral("http://a.example/x"),
                                {QStringLiteral("http://b.example"), QStringLiteral("http://a.example/"),
                                 QStringLiteral("http://b.example/"), QStringLiteral("nonsense")}),
              (QStringList{QStringLiteral("http://a.example/x"), QStringLiteral("http://b.example/x")}));
}

TEST_F(Tools, HostileDestinationsAreRefusedBeforeAnythingIsFetched)
{
    requests();
    // One Path climbs out of the game folder, one FileName climbs out of data, and one Path is
    // absolute.
    for (const auto &[path, name] : {std::pair{QStringLiteral("..\\..\\etc"), QStringLiteral("a.dat")},
                                     std::pair{QStringLiteral("data"), QStringLiteral("..\\..\\a.dat")},
                                     std::pair{QStringLiteral("/tmp"), QStringLiteral("a.dat")}}) {
        TUpdateItem i = item(path, name, url("/f/body.dat"));
        const Outcome o = run(i);
        EXPECT_FALSE(o.current);
        EXPECT_EQ(o.prints.last(), QStringLiteral("更新失败：") + name);
    }
    // Refusal comes before any transfer, so the publisher saw no request at all.
    EXPECT_TRUE(requests().isEmpty());
    // Nothing below the folder that holds the game folder, where ..\..\a.dat from data leads.
    EXPECT_TRUE(filesBelow(outer.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(outer.filePath(QStringLiteral("../etc/a.dat"))));
}

TEST_F(Tools, ZipItemUnpacksIntoTheDestinationFolder)
{
    write(gameFile(QStringLiteral("res/pkg/readme.txt")), "old readme");
    // A Path starting with '$' is placed under the ResourcePath given to run, so "$pkg" with
    // "res\\" lands in res/pkg. The old readme there is overwritten by the archive's.
    TUpdateItem zip = item(QStringLiteral("$pkg"), QStringLiteral("pack.zip"), url("/f/pack.zip"),
                           md5Of(fixture("pack.zip")), true);
    const Outcome o = run(zip, QStringLiteral("res\\"));
    EXPECT_TRUE(o.current);
    EXPECT_EQ(filesBelow(game.path()),
              (names({"res/pkg/bin/run.sh", "res/pkg/data/a.txt", "res/pkg/readme.txt"})));
    EXPECT_EQ(read(gameFile(QStringLiteral("res/pkg/readme.txt"))), "top level\n");

    // The Code may instead be the MD5 of the entry FileName names; a Code matching neither
    // installs nothing.
    TUpdateItem byEntry = item(QStringLiteral("e"), QStringLiteral("readme.txt"), url("/f/pack.zip"),
                               md5Of("top level\n"), true);
    EXPECT_TRUE(run(byEntry).current);
    EXPECT_EQ(read(gameFile(QStringLiteral("e/data/a.txt"))), "alpha\n");
    // "w" must end up with no files, and the final listing below shows it was not created either.
    TUpdateItem wrong = item(QStringLiteral("w"), QStringLiteral("readme.txt"), url("/f/pack.zip"),
                             md5Of("something else"), true);
    EXPECT_EQ(run(wrong).prints, failed("readme.txt"));
    EXPECT_TRUE(filesBelow(gameFile(QStringLiteral("w"))).isEmpty());

    // Unpacked into c, and into the game folder's root, where the same entries would leave it.
    TUpdateItem climbing =
        item(QStringLiteral("c"), QStringLiteral("climbing.zip"), url("/f/climbing.zip"), {}, true);
    EXPECT_TRUE(run(climbing).current);
    TUpdateItem climbingAtRoot =
        item(QString(), QStringLiteral("climbing.zip"), url("/f/climbing.zip"), {}, true);
    EXPECT_TRUE(run(climbingAtRoot).current);
    // A damaged archive fails and, per the final listing, writes nothing under d.
    TUpdateItem damaged = item(QStringLiteral("d"), QStringLiteral("cut.zip"), url("/f/cut.zip"), {}, true);
    EXPECT_EQ(run(damaged).prints, failed("cut.zip"));
    // Every file written anywhere: in the game folder, at its root and beside it.
    EXPECT_EQ(filesBelow(outer.path()),
              names({"game/c/ok/inside.txt", "game/e/bin/run.sh", "game/e/data/a.txt", "game/e/readme.txt",
                     "game/ok/inside.txt", "game/res/pkg/bin/run.sh", "game/res/pkg/data/a.txt",
                     "game/res/pkg/readme.txt"}));
    EXPECT_FALSE(QFileInfo::exists(gameFile(QStringLiteral("outside.txt"))));
    EXPECT_FALSE(QFileInfo::exists(gameFile(QStringLiteral("../outside.txt"))));
}

TEST_F(Tools, NetDiskPagesResolveToARealDownload)
{
    // ${base} is replaced by the publisher's own address when served, as the Url check below
    // shows. The link is JSON-escaped inside the page, so the tool must undo the \/ and \"
    // escapes.
    write(
        publisher.contentPath(QStringLiteral("share/baidu.html")),
        R"(<script>var yunData = {"file_list":[{"server_filename":"m.dat",\"dlink\":\"${base}\\/f\\/body.dat\"}]};</script>)");
    // The 360 page yields only surl, nid and name. The tool then asks the 360 API, here the
    // publisher's /share/downloadfile, for the real link.
    write(publisher.contentPath(QStringLiteral("share/360.html")),
          "<script>var rootFileList = { surl : 'zs1', nid : '77', name : 'm.dat' };</script>");
    write(publisher.contentPath(QStringLiteral("share/downloadfile")),
          R"({"errno":0,"data":{"downloadurl":"${base}\/f\/body.dat"}})");
    write(publisher.contentPath(QStringLiteral("share/plain.html")), "<html>no markers here</html>");

    TUpdateItem baidu = item(QStringLiteral("b"), QStringLiteral("m.dat"), url("/share/baidu.html"),
                             md5Of(kBody), false, dkBAIDUNetDisk);
    EXPECT_TRUE(run(baidu).current);
    // The item is passed by reference, so the tool writes the resolved link back into it.
    EXPECT_EQ(baidu.Url, url("/f/body.dat")) << "the resolved link replaces the item's address";
    TUpdateItem cloud = item(QStringLiteral("q"), QStringLiteral("m.dat"), url("/share/360.html"),
                             md5Of(kBody), false, dt360NetDisk);
    EXPECT_TRUE(run(cloud).current);
    EXPECT_EQ(read(gameFile(QStringLiteral("b/m.dat"))), kBody);
    EXPECT_EQ(read(gameFile(QStringLiteral("q/m.dat"))), kBody);
    EXPECT_TRUE(requests().contains(QStringLiteral("/share/downloadfile")));

    for (TupDownKind kind : {dkBAIDUNetDisk, dt360NetDisk}) {
        TUpdateItem unresolved =
            item(QStringLiteral("u"), QStringLiteral("m.dat"), url("/share/plain.html"), {}, false, kind);
        QStringList expected = failed("m.dat");
        // Net-disk kinds that cannot resolve a link print an extra "download failed" line before
        // the final failed line.
        expected.insert(2, QStringLiteral("m.dat下载失败"));
        EXPECT_EQ(run(unresolved).prints, expected);
    }
    EXPECT_FALSE(QFileInfo::exists(gameFile(QStringLiteral("u"))));
}

TEST_F(Tools, AlbumPicturesJoinInNameOrder)
{
    write(publisher.contentPath(QStringLiteral("album/a.html")),
          "<script>var album = { picSign: 'sig9', title: 'x' };</script>");
    // The detail list arrives as 2, 10, 1 and must be joined as 1, 2, 10. The ordering is numeric,
    // since a text sort would put 10 before 2.
    write(publisher.contentPath(QStringLiteral("picture/detail/sig9")),
          R"({"list":[{"picture_name":"2","img_src_ac":"${base}\/pics\/2.bmp"},)"
          R"({"picture_name":"10","img_src_ac":"${base}\/pics\/10.bmp"},)"
          R"({"picture_name":"1","img_src_ac":"${base}\/pics\/1.bmp"}]})");
    for (const char *name : {"1", "2", "10"})
        write(publisher.contentPath(QStringLiteral("pics/%1.bmp").arg(QLatin1String(name))),
              fixture(qPrintable(QStringLiteral("album_pic_%1.bmp").arg(QLatin1String(name)))));
    // The three pictures together must produce exactly this text, which the Code is the MD5 of.
    const QByteArray joined = "first part, second part, third part.";

    TUpdateItem album = item(QStringLiteral("al"), QStringLiteral("j.txt"), url("/album/a.html"),
                             md5Of(joined), false, dkAlbum);
    const std::unique_ptr<TUpdateTool> tool = TUpdateTool::CreateTool(album, services);
    tool->HomePath = game.path() + u'/';
    QStringList events;
    // Size() is read once the tool has begun. By then it is the number of pictures, 3, and
    // progress counts pictures, not bytes.
    tool->OnBegin = [&](const TUpdateItem &) { events.append(QStringLiteral("begin %1").arg(tool->Size())); };
    tool->OnEnd = [&](const TUpdateItem &) { events.append(QStringLiteral("end")); };
    tool->OnProgress = [&](const TUpdateItem &, qint64 all, qint64 at) {
        events.append(QStringLiteral("%1/%2").arg(at).arg(all));
    };
    EXPECT_TRUE(tool->Download());
    EXPECT_EQ(events, (names({"begin 3", "1/3", "2/3", "3/3", "end"})));
    EXPECT_EQ(read(gameFile(QStringLiteral("al/j.txt"))), joined);

    // A picture with a lying header fails the item.
    write(publisher.contentPath(QStringLiteral("pics/10.bmp")), fixture("album_lying_height.bmp"));
    TUpdateItem broken =
        item(QStringLiteral("br"), QStringLiteral("j.txt"), url("/album/a.html"), {}, false, dkAlbum);
    EXPECT_EQ(run(broken).prints, failed("j.txt"));
    // body.dat has no picSign, so the album page cannot be resolved.
    TUpdateItem noSign =
        item(QStringLiteral("ns"), QStringLiteral("j.txt"), url("/f/body.dat"), {}, false, dkAlbum);
    EXPECT_EQ(run(noSign).prints, failed("j.txt"));
    EXPECT_EQ(filesBelow(game.path()), names({"al/j.txt"}));
}

// A link read from a share page or an album's detail page is followed only when it is an http or
// https address; any other is a failed item that installs nothing, whether or not the item has a
// Code (with one, the Code matches what the link carries, so only the scheme can stop it).
// Every transfer, not only links read from pages: a catalogue address that is a local file or
// another scheme is fetched by nobody, and the item fails without touching the game folder.
TEST_F(Tools, OnlyWebAddressesAreFetched)
{
    // A local file that a file: address would reach. Its content is checked unchanged at the end.
    QTemporaryDir elsewhere;
    const QString local = elsewhere.filePath(QStringLiteral("secret.txt"));
    write(local, kBody);
    const QString hostPort = QUrl(publisher.url()).authority();
    QNetworkAccessManager manager;
    for (const QString &address :
         {QUrl::fromLocalFile(local).toString(),
          QStringLiteral("data:text/plain;base64,") + QString::fromLatin1(kBody.toBase64()),
          QStringLiteral("ftp://%1/f/body.dat").arg(hostPort), QStringLiteral("qrc:/f/body.dat")}) {
        SCOPED_TRACE(address.left(40).toStdString());
        QTemporaryFile out;
        ASSERT_TRUE(out.open());
        // All three fetch helpers must refuse these schemes without receiving a byte: DownloadInto
        // with a 5000 ms limit, then FetchBytes (1 MiB cap) and FetchPage.
        const HttpTransfer t = DownloadInto(manager, QUrl(address), out, 5000);
        EXPECT_FALSE(t.complete);
        EXPECT_EQ(t.received, 0);
        EXPECT_EQ(out.size(), 0);
        EXPECT_FALSE(t.error.isEmpty());
        EXPECT_FALSE(FetchBytes(manager, QUrl(address), 5000, 1 << 20).ok);
        EXPECT_FALSE(FetchPage(manager, QUrl(address), 5000).ok);

        TUpdateItem i = item(QStringLiteral("data"), QStringLiteral("copy.txt"), address);
        EXPECT_EQ(run(i).prints, failed("copy.txt"));
        // Checked under outer, so neither the game folder nor anything beside it received a file.
        EXPECT_TRUE(filesBelow(outer.path()).isEmpty());
    }
    EXPECT_EQ(read(local), kBody);
}

TEST_F(Tools, OnlyWebLinksFoundOnPagesAreFollowed)
{
    const QByteArray bitmap = fixture("album_pic_1.bmp");
    const QByteArray payload = "first part, ";
    write(publisher.contentPath(QStringLiteral("pics/1.bmp")), bitmap);
    QTemporaryDir elsewhere;
    const QString local = elsewhere.filePath(QStringLiteral("local.bmp"));
    write(local, bitmap);
    // Makes the publisher's loopback certificate accepted while this object lives, so the https
    // link can succeed.
    const TrustLoopbackCertificate trust;
    const QString hostPort = QUrl(publisher.url()).authority();

    const struct {
        const char *what;
        QString link;
        bool followed;
    } links[] = {
        {"http", url("/pics/1.bmp"), true},
        {"https", publisher.httpsUrl() + QStringLiteral("/pics/1.bmp"), true},
        {"file", QUrl::fromLocalFile(local).toString(), false},
        {"ftp", QStringLiteral("ftp://%1/pics/1.bmp").arg(hostPort), false},
        {"data", QStringLiteral("data:image/bmp;base64,") + QString::fromLatin1(bitmap.toBase64()), false},
        {"relative", QStringLiteral("pics/1.bmp"), false},
        {"schemeless", QStringLiteral("//%1/pics/1.bmp").arg(hostPort), false},
        {"local path", local, false},
    };
    for (const auto &l : links) {
        write(publisher.contentPath(QStringLiteral("share/baidu.html")),
              "<script>var yunData = {\\\"dlink\\\":\\\"" + l.link.toUtf8() + "\\\"};</script>");
        write(publisher.contentPath(QStringLiteral("share/360.html")),
              "<script>var rootFileList = { surl : 'zs1', nid : '77', name : 'm.dat' };</script>");
        write(publisher.contentPath(QStringLiteral("share/downloadfile")),
              R"({"errno":0,"data":{"downloadurl":")" + l.link.toUtf8() + R"("}})");
        write(publisher.contentPath(QStringLiteral("album/a.html")),
              "<script>var album = { picSign: 'sig1' };</script>");
        write(publisher.contentPath(QStringLiteral("picture/detail/sig1")),
              R"({"list":[{"picture_name":"1","img_src_ac":")" + l.link.toUtf8() + R"("}]})");
        const struct {
            TupDownKind kind;
            const char *page;
            const char *name;
        } kinds[] = {{dkBAIDUNetDisk, "/share/baidu.html", "Baidu"},
                     {dt360NetDisk, "/share/360.html", "360"},
                     {dkAlbum, "/album/a.html", "album"}};
        for (const auto &[kind, page, name] : kinds) {
            // For an album the link's bitmap stands for the text "first part, ", which the tool
            // writes. The net-disk kinds install the fetched bitmap itself.
            const QByteArray carried = kind == dkAlbum ? payload : bitmap;
            for (const bool withCode : {false, true}) {
                const std::string label =
                    std::string(l.what) + " link, " + name + (withCode ? " with Code" : " without Code");
                // The game folder is rebuilt for each combination, so each starts empty or with
                // just the old file.
                QDir(game.path()).removeRecursively();
                QDir().mkpath(game.path());
                if (withCode)
                    write(gameFile(QStringLiteral("d/m.dat")), "the old file");
                // With a Code, that Code is the MD5 of what the link carries, so a refusal can
                // only come from the link's scheme.
                TUpdateItem i = item(QStringLiteral("d"), QStringLiteral("m.dat"), url(page),
                                     withCode ? md5Of(carried) : QString(), false, kind);
                const Outcome o = run(i);
                EXPECT_EQ(o.current, l.followed) << label;
                QStringList expected = l.followed ? done("m.dat") : failed("m.dat");
                // Only the net-disk kinds print the extra "download failed" line; an album failure
                // does not.
                if (!l.followed && kind != dkAlbum)
                    expected.insert(2, QStringLiteral("m.dat下载失败"));
                EXPECT_EQ(o.prints, expected) << label;
                // A missing file reads as "<missing>", so without a Code a refused link must leave
                // no file at all.
                EXPECT_EQ(read(gameFile(QStringLiteral("d/m.dat"))), l.followed ? carried
                                                                     : withCode ? QByteArray("the old file")
                                                                                : QByteArray("<missing>"))
                    << label;
                EXPECT_EQ(filesBelow(game.path()),
                          l.followed || withCode ? names({"d/m.dat"}) : QStringList())
                    << label;
                if (kind == dkBAIDUNetDisk) {
                    // Only a followed link replaces the Baidu item's Url; a refused one leaves the
                    // page address.
                    EXPECT_EQ(i.Url, l.followed ? l.link : url(page)) << label;
                }
            }
        }
        EXPECT_EQ(read(local), bitmap) << l.what;
    }
    // This reads the log once for the whole loop, so the TLS line comes from any followed https
    // case.
    EXPECT_TRUE(publisher.newLog().contains("TLS /pics/1.bmp")) << "the https link went over TLS";
}

TEST_F(Tools, FtpAndUnknownKinds)
{
    TUpdateItem ftp = item(QStringLiteral("f"), QStringLiteral("x.dat"),
                           QStringLiteral("ftp://127.0.0.1/x.dat"), {}, false, dkFtp);
    // The ftp kind is created but its transfer fails here.
    EXPECT_EQ(run(ftp).prints, failed("x.dat"));
    TUpdateItem unknown =
        item(QStringLiteral("f"), QStringLiteral("x.dat"), url("/f/body.dat"), {}, false, TupDownKind(9));
    // Kind 9 matches no download kind, so no tool is made.
    EXPECT_FALSE(TUpdateTool::CreateTool(unknown, services));
}

#ifndef Q_OS_WIN
TEST_F(Tools, AFullDiskFailsTheItemAndKeepsTheOldFile)
{
    write(gameFile(QStringLiteral("old.dat")), "the old file");
    TUpdateItem i = item(QString(), QStringLiteral("old.dat"), url("/f/body.dat"), md5Of(kBody));
    const Outcome o = [&] {
        // The limit holds only inside this lambda, so reading and checking the files afterwards
        // are not limited.
        const FileSizeLimit full(1000);
        return run(i);
    }();
    EXPECT_EQ(o.prints, failed("old.dat"));
    EXPECT_EQ(read(gameFile(QStringLiteral("old.dat"))), "the old file");
    // What reached the disk is the file's start, kept to be continued once there is room.
    EXPECT_EQ(filesBelow(game.path()), names({"old.dat", "old.dat.zeldl", "old.dat.zeldl.url"}));
    const QByteArray kept = read(gameFile(QStringLiteral("old.dat.zeldl")));
    EXPECT_TRUE(kBody.startsWith(kept));
    // The kept start can be at most the 1000 bytes the limit allowed.
    EXPECT_LE(kept.size(), 1000);
}
#endif

TEST_F(Tools, ExtractFilesOffersTheDownloadForAScript)
{
    TUpdateItem zip = item(QString(), QStringLiteral("pack.zip"), url("/f/pack.zip"), {}, true);
    auto tool = TUpdateTool::CreateTool(zip, services);
    tool->HomePath = game.path() + u'/';
    QStringList list;
    // Before DoDownload there is nothing to extract.
    EXPECT_FALSE(tool->ExtractFiles(list)) << "nothing downloaded yet";
    ASSERT_TRUE(tool->DoDownload());
    ASSERT_TRUE(tool->ExtractFiles(list));
    const QString folder = tool->ExtractPath();
    // The folder is made under the system temp folder and given a 32-character name. Each listed
    // path is that folder, which ends in '/', joined with the entry's relative path.
    EXPECT_TRUE(folder.startsWith(QDir::tempPath()));
    EXPECT_EQ(QDir(folder).dirName().size(), 32);
    list.sort();
    EXPECT_EQ(list, (QStringList{folder + QStringLiteral("bin/run.sh"), folder + QStringLiteral("data/a.txt"),
                                 folder + QStringLiteral("readme.txt")}));
    // The zip's extracted folder is not removed by the tool here, so the test removes it.
    QDir(folder).removeRecursively();

    TUpdateItem plain = item(QString(), QStringLiteral("p.dat"), url("/f/body.dat"));
    auto plainTool = TUpdateTool::CreateTool(plain, services);
    plainTool->HomePath = game.path() + u'/';
    ASSERT_TRUE(plainTool->DoDownload());
    QStringList one;
    // A plain item yields a single file holding the downloaded body, placed in ExtractPath.
    ASSERT_TRUE(plainTool->ExtractFiles(one));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(read(one[0]), kBody);
    EXPECT_EQ(plainTool->ExtractPath(), QFileInfo(one[0]).absolutePath() + u'/');
    // Destroying the tool deletes its temporary file.
    plainTool.reset();
    EXPECT_FALSE(QFileInfo::exists(one[0])) << "the temporary file goes with its tool";
}
