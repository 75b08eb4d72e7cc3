/*
 * Covers the package download code: CheckVersionNeedUpate's version comparison, and TDownLoadFile
 * single transfers with resuming, retries, mirrors and stopping. It also covers the TDownLoads
 * worker, which lists, downloads and installs the main package and the patch, records the patch
 * version and rewrites the environment file, and ModifyExeFileName. Transfer routes a download
 * through ByteCountingProxy in front of a PublisherProcess with scripted faults, so each test can
 * bound the bytes the server really sent. Worker places a main package and a patch on the
 * publisher and fills a PackageJob pointing at them.
 */
#include "update/TDownLoadFile.h"
#include "update/TDownLoads.h"

#include "ByteCountingProxy.h"
#include "TestZip.h"
#include "UpdateTestSupport.h"
#include "launch/GameEnvironment.h"
#include "support/MiniHttpServer.h"
#include "support/PublisherProcess.h"
#include "support/RecordingLog.h"
#include "support/WaitUntil.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

using namespace zel;
using json = nlohmann::json;

// Per the rows, a remote part that differs in either direction means an update is needed, and so
// does a remote with an extra part. A remote with fewer, matching parts does not need one, and
// neither does the row whose remote is "junk". An empty local version always needs one.
TEST(PackageVersion, RemoteAgainstLocal)
{
    struct Case {
        const char *local;
        const char *remote;
        bool need;
    };
    const Case cases[] = {
        {"1.2.9", "1.3.0", true},  {"1.2.9", "1.2.10", true}, {"1.2.9", "1.2", false},  {"", "1.0.0", true},
        {"1.3.0", "1.3.0", false}, {"2.0.0", "1.5.0", true}, {"1.3.0", "1.2.9", true}, // each part alone
        {"1.x.0", "1.1", true},    {"1.2", "1..3", true},     {"1.2.3", "1.2.3.1", true}, {"9", "junk", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckVersionNeedUpate(QString::fromUtf8(c.local), QString::fromUtf8(c.remote)), c.need)
            << c.local << " against " << c.remote;
}

namespace {

// This is 1 MiB (1048576 bytes) of deterministic noise, so cut points and byte counts are
// reproducible.
const QByteArray kBig = noise(1 << 20, 7);

// The publisher has a 60 s stall limit and a mirror, and faults are given per test. The file is
// fetched through the proxy, so served() counts every byte the publisher sent.
struct Transfer {
    explicit Transfer(const char *faults = "[]")
        : publisher(json{{"stallLimitMs", 60000}, {"faults", json::parse(faults)}, {"mirror", json::object()}}),
          proxy(quint16(QUrl(publisher.url()).port()))
    {
        writeFileBytes(publisher.contentPath(QStringLiteral("p/big.bin")), kBig);
        file.FullName = dir.filePath(QStringLiteral("big.bin"));
        file.FilePath = dir.path() + u'/';
        file.FileName = QStringLiteral("big.bin");
        file.GameDir = dir.path() + u'/';
        file.Url = proxy.url() + QStringLiteral("/p/big.bin");
        // A short first pause keeps the retry tests fast.
        file.retry.firstPauseMs = 20;
    }

    // How often the publisher was asked for the file since the last call.
    qsizetype requests()
    {
        // newLog returns only the log written since the previous call. Each request leaves one
        // "REQ /p/big.bin " line.
        return QString::fromUtf8(publisher.newLog()).count(QStringLiteral("REQ /p/big.bin "));
    }

    void seedPartial(const QByteArray &bytes, const QString &url)
    {
        // This seeds a partial file plus a .url sidecar recording the address the bytes came from,
        // as an interrupted earlier download would leave them.
        writeFileBytes(TDownLoadFile::PartName(file.FullName), bytes);
        writeFileBytes(TDownLoadFile::PartName(file.FullName) + QStringLiteral(".url"), url.toUtf8());
    }

    void expectWhole()
    {
        EXPECT_TRUE(file.DownFinish());
        EXPECT_EQ(md5Hex(readFileBytes(file.FullName)), md5Hex(kBig));
        // A completed download leaves only the final file; the partial file and its sidecar are
        // gone.
        EXPECT_EQ(filesBelow(dir.path()), QStringList({QStringLiteral("big.bin")})) << "no partial file is left";
    }

    PublisherProcess publisher;
    ByteCountingProxy proxy;
    QTemporaryDir dir;
    TDownLoadFile file;
};

// Two response heads of the publisher stay well under this.
constexpr qint64 kHeads = 2048;

} // namespace

TEST(PackageFile, ACutTransferResumesWithOnlyTheMissingBytes)
{
    // The publisher cuts the connection after 300000 bytes, once.
    Transfer t(R"([{"path": "/p/big.bin", "cutAfter": 300000}])");
    // Retries are switched off, yet two transfers happen: the download's own second transfer
    // continues the partial file.
    t.file.retry.retries = 0; // the download's own second transfer
    t.file.DownLoad();
    t.expectWhole();
    EXPECT_EQ(t.file.DownLoadCount(), 2);
    // Started anew, the publisher would have served 300000 bytes more than the file holds.
    EXPECT_GE(t.proxy.served(), kBig.size());
    // A resume sends about 1048576 bytes in total. Starting over would have sent 1348576, well
    // past the bound.
    EXPECT_LT(t.proxy.served(), kBig.size() + kHeads);
}

// A download cut twice keeps its partial file and what the server said of the file; a later
// start continues it only while the file at that address is the same, and fetches a changed one
// anew instead of splicing two versions.
TEST(PackageFile, ALaterStartContinuesOnlyTheSameVersionOfTheFile)
{
    const QByteArray changed = noise(kBig.size(), 8);
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change ? "changed at the same address" : "unchanged");
        // Two cut transfers of 300000 bytes each leave a 600000-byte partial file.
        Transfer t(R"([{"path": "/p/big.bin", "cutAfter": 300000, "count": 2}])");
        t.file.retry.retries = 0;
        t.file.DownLoad();
        ASSERT_FALSE(t.file.DownFinish());
        const qint64 kept = QFileInfo(TDownLoadFile::PartName(t.file.FullName)).size();
        ASSERT_EQ(kept, 600000);
        const QString content = t.publisher.contentPath(QStringLiteral("p/big.bin"));
        if (change) {
            writeFileBytes(content, changed);
            QFile file(content);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // A later modification time changes what the publisher reports for the file, so the
            // kept bytes no longer match it.
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        }
        const qint64 servedBefore = t.proxy.served();

        // A fresh TDownLoadFile with default settings acts like a later start of the launcher.
        TDownLoadFile next;
        next.FullName = t.file.FullName;
        next.FilePath = t.file.FilePath;
        next.FileName = t.file.FileName;
        next.GameDir = t.file.GameDir;
        next.Url = t.file.Url;
        next.DownLoad();
        EXPECT_TRUE(next.DownFinish()) << next.Failure().toStdString();
        EXPECT_EQ(md5Hex(readFileBytes(next.FullName)), md5Hex(change ? changed : kBig));
        EXPECT_EQ(filesBelow(t.dir.path()), QStringList({QStringLiteral("big.bin")}));
        const qint64 served = t.proxy.served() - servedBefore;
        // Unchanged: 1048576 - 600000 = 448576 body bytes. Changed: the whole 1048576.
        const qint64 expected = change ? kBig.size() : kBig.size() - kept;
        EXPECT_GE(served, expected);
        EXPECT_LT(served, expected + kHeads);
    }
}

// A reset connection or a 5xx is tried again within one transfer, continuing the partial file,
// with the retries in the log; a 4xx is not tried again.
TEST(PackageFile, TransientFailuresAreRetriedAndAClientErrorIsNot)
{
    // Row one: three cuts give four requests and three logged retries within one transfer. Row
    // two: two 503s give three requests. Row three: two drops give three requests, but only one
    // logged retry. Row four: a 404 is not retried, so two transfers make one request each and log
    // two give-up lines.
    const struct {
        const char *faults;
        bool whole;
        int transfers;
        qsizetype requests;
        qsizetype retries;  // log lines announcing another try
        qsizetype givenUp;  // log lines saying a failure is not tried again
        qint64 extraServed; // past the file's size, at most
    } cases[] = {
        {R"([{"path": "/p/big.bin", "cutAfter": 200000, "count": 3}])", true, 1, 4, 3, 0, 4 * kHeads},
        {R"([{"path": "/p/big.bin", "status": 503, "count": 2}])", true, 1, 3, 2, 0, 3 * kHeads},
        // Qt asks once more by itself when the connection closes before the answer.
        {R"([{"path": "/p/big.bin", "drop": true, "count": 2}])", true, 1, 3, 1, 0, kHeads},
        {R"([{"path": "/p/big.bin", "status": 404, "count": 5}])", false, 2, 2, 0, 2, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.faults);
        Transfer t(c.faults);
        const RecordingLog log;
        t.file.DownLoad();
        if (c.whole) {
            t.expectWhole();
            EXPECT_GE(t.proxy.served(), kBig.size());
            EXPECT_LT(t.proxy.served(), kBig.size() + c.extraServed);
        } else {
            EXPECT_FALSE(t.file.DownFinish());
        }
        EXPECT_EQ(t.file.DownLoadCount(), c.transfers);
        EXPECT_EQ(t.requests(), c.requests);
        // Retry and give-up lines are counted by their fixed wording in the log.
        EXPECT_EQ(log.lines().filter(QStringLiteral("次重试")).size(), c.retries) << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(log.lines().filter(QStringLiteral("不再重试")).size(), c.givenUp);
    }
}

// A source that stalls hands over to the mirror once the stall bound passes. The mirror's copy
// carries the same time, so the same entity tag, and the mirror continues what the first source
// sent; a copy of another time is sent whole.
TEST(PackageFile, AStalledSourceHandsOverToTheMirror)
{
    for (const bool sameTime : {true, false}) {
        SCOPED_TRACE(sameTime ? "same entity tag" : "another entity tag");
        // After 300000 bytes the source stops sending without closing the connection.
        Transfer t(R"([{"path": "/p/big.bin", "cutAfter": 300000, "stall": true}])");
        const QString copy = t.publisher.mirrorContentPath(QStringLiteral("p/big.bin"));
        writeFileBytes(copy, kBig);
        const QDateTime original = QFileInfo(t.publisher.contentPath(QStringLiteral("p/big.bin"))).lastModified();
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The same modification time gives the same entity tag, and the mirror answers the range
        // with 206. An older time makes it send the whole file with 200.
        ASSERT_TRUE(file.setFileTime(sameTime ? original : original.addSecs(-60), QFileDevice::FileModificationTime));
        file.close();
        t.file.Mirrors = {t.publisher.mirrorUrl()};
        // A 1 s stall bound makes the handover quick.
        t.file.stallMs = 1000;
        t.file.DownLoad();
        t.expectWhole();
        const QString log = QString::fromUtf8(t.publisher.newLog());
        // The count includes the mirror's line, because "mirror REQ /p/big.bin" contains the same
        // text. Two therefore means one request to each source.
        EXPECT_EQ(log.count(QStringLiteral("REQ /p/big.bin ")), 2) << log.toStdString();
        EXPECT_EQ(log.count(QStringLiteral("mirror REQ /p/big.bin %1").arg(sameTime ? 206 : 200)), 1)
            << log.toStdString();
    }
}

TEST(PackageFile, WhatIsOnDiskDecidesWhereTheTransferGoesOn)
{
    struct Case {
        const char *name;
        QByteArray partial;
        bool sameAddress;
        qint64 servedAtMost; // body bytes the publisher may have sent
    };
    // Half the file: 648576 more body bytes at most. All of it: the range answer is 416 and no
    // body. More than the file, or bytes from another address: fetched whole.
    const Case cases[] = {
        {"half of it: only the rest", kBig.left(400000), true, kBig.size() - 400000},
        {"all of it: the 416 answer completes it", kBig, true, 0},
        {"more than the file: dropped, fetched whole", kBig + "tail", true, kBig.size()},
        {"bytes from another address: fetched whole", noise(400000, 99), false, kBig.size()},
    };
    for (const Case &c : cases) {
        Transfer t;
        if (!c.partial.isEmpty())
            t.seedPartial(c.partial, c.sameAddress ? t.file.Url : QStringLiteral("http://elsewhere/big.bin"));
        t.file.DownLoad();
        t.expectWhole();
        EXPECT_LT(t.proxy.served(), c.servedAtMost + kHeads) << c.name;
    }
}

TEST(PackageFile, AWholeAnswerToARangeRequestStartsTheFileAnew)
{
    // This server ignores ranges, as some servers do.
    MiniHttpServer server; // ignores ranges, as some servers do
    server.respond({200, "the whole file"});
    QTemporaryDir dir;
    TDownLoadFile file;
    file.FullName = dir.filePath(QStringLiteral("f.bin"));
    file.Url = server.url() + QStringLiteral("/f.bin");
    writeFileBytes(TDownLoadFile::PartName(file.FullName), "stale bytes");
    writeFileBytes(TDownLoadFile::PartName(file.FullName) + QStringLiteral(".url"), file.Url.toUtf8());
    file.DownLoad();
    ASSERT_EQ(server.requests().size(), 1);
    // The range starts at 11, the length of "stale bytes".
    EXPECT_EQ(server.requests()[0].headers.value("range"), "bytes=11-");
    // A 200 answer to the range request replaces the stale bytes instead of being appended to
    // them.
    EXPECT_EQ(readFileBytes(file.FullName), "the whole file");
}

TEST(PackageFile, ErrorAnswersWriteNothingAndKeepThePartial)
{
    // For both statuses there are two transfers. The partial file is kept intact, no final file
    // appears, and the failure text names the status.
    for (const int status : {404, 500}) {
        MiniHttpServer server;
        server.respondToTheRest({status, "<html>error page</html>"});
        QTemporaryDir dir;
        TDownLoadFile file;
        file.FullName = dir.filePath(QStringLiteral("f.bin"));
        file.Url = server.url() + QStringLiteral("/f.bin");
        writeFileBytes(TDownLoadFile::PartName(file.FullName), "first half");
        writeFileBytes(TDownLoadFile::PartName(file.FullName) + QStringLiteral(".url"), file.Url.toUtf8());
        file.DownLoad();
        EXPECT_FALSE(file.DownFinish()) << status;
        EXPECT_EQ(file.DownLoadCount(), 2) << status;
        EXPECT_FALSE(QFileInfo::exists(file.FullName)) << status;
        EXPECT_EQ(readFileBytes(TDownLoadFile::PartName(file.FullName)), "first half") << status;
        EXPECT_TRUE(file.Failure().contains(QString::number(status))) << file.Failure().toStdString();
    }
}

TEST(PackageFile, StopCutsAStalledTransferShort)
{
    Transfer t(R"([{"path": "/p/big.bin", "cutAfter": 1000, "stall": true}])");
    // A 60 s stall bound means only Stop can end the transfer within the 30 s checked below.
    t.file.stallMs = 60000;
    // The timer fires only if DownLoad runs this thread's event loop while it waits.
    QTimer::singleShot(300, [&] { t.file.Stop(); });
    QElapsedTimer clock;
    clock.start();
    t.file.DownLoad();
    EXPECT_LT(clock.elapsed(), 30000) << "the stop did not wait for the stall bound";
    EXPECT_TRUE(t.file.Stopped());
    EXPECT_FALSE(t.file.DownFinish());
    EXPECT_EQ(t.file.DownLoadCount(), 1);
    // The 1000 bytes received before the stall stay in the partial file.
    EXPECT_EQ(readFileBytes(TDownLoadFile::PartName(t.file.FullName)), kBig.left(1000)) << "kept for the next start";
}

namespace {

// This is 200000 bytes of deterministic noise that stand for the game client.
const QByteArray kClient = noise(200000, 3);

struct Worker {
    explicit Worker(const char *faults = "[]")
        : publisher(json{{"stallLimitMs", 60000}, {"faults", json::parse(faults)}})
    {
        // The main package holds the client and a UI file. The patch holds data/patch.txt.
        writeZip(publisher.contentPath(QStringLiteral("p/mod_tvbn.zip")),
                 {{"ZelQarix/GameClient.exe", kClient}, {"ZelQarix/ui/readme.txt", "ui"}});
        writeZip(publisher.contentPath(QStringLiteral("p/mod_tvbn_patch.zip")), {{"ZelQarix/data/patch.txt", "1.3.0"}});
        writeFileBytes(publisher.contentPath(QStringLiteral("p/error.html")), "<html>busy</html>");
        job.gameDir = game;
        job.FirstZip = publisher.url() + QStringLiteral("/p/mod_tvbn.zip");
        // FirstVer is the patch version, compared with the version file in the game folder.
        job.FirstVer = QStringLiteral("1.3.0");
        job.FPathUrl = publisher.url() + QStringLiteral("/p/mod_tvbn_patch.zip");
        job.appid = 1001;
        job.Promoter = 7;
        job.sAppKey = QStringLiteral("app-key");
        QDir().mkpath(game);
    }

    void installClient() { writeFileBytes(game + QStringLiteral("ZelQarix/GameClient.exe"), "installed client"); }
    // The version file's name comes from TDownLoads; the listing below shows it as
    // mod_tvbn_version.txt.
    void writeVersion(const QByteArray &bytes) { writeFileBytes(game + TDownLoads::VersionFileName(), bytes); }
    QByteArray version() const { return readFileBytes(game + TDownLoads::VersionFileName()); }

    // Runs the worker on its thread to the end.
    std::unique_ptr<TDownLoads> run(bool repair = false)
    {
        auto worker = std::make_unique<TDownLoads>(job, repair);
        worker->start();
        // This polls for up to 60 s, and the worker must end in dsDone even when packages failed.
        waitUntil([&] { return worker->isFinished(); }, 60000);
        EXPECT_TRUE(worker->isFinished());
        EXPECT_EQ(worker->State(), dsDone);
        return worker;
    }

    PublisherProcess publisher;
    QTemporaryDir dir;
    QString game = dir.filePath(QStringLiteral("game")) + u'/';
    PackageJob job;
};

} // namespace

TEST(PackageWorker, InstallsTheClientAndThePatchAndRecordsTheVersion)
{
    Worker w;
    // The client is missing, so the main package is listed. 1.2.9 is older than 1.3.0, so the
    // patch is listed too: Count is 2.
    w.writeVersion("{\"version\":\"1.2.9\"}\r\n");
    const auto worker = w.run();
    EXPECT_EQ(worker->Count(), 2);
    EXPECT_TRUE(worker->Failures().isEmpty()) << worker->Failures().join(u'\n').toStdString();
    EXPECT_EQ(readFileBytes(w.game + QStringLiteral("ZelQarix/GameClient.exe")), kClient);
    EXPECT_EQ(readFileBytes(w.game + QStringLiteral("ZelQarix/data/patch.txt")), "1.3.0");
    // The version file is rewritten in the same form, with its CRLF ending.
    EXPECT_EQ(w.version(), "{\"version\":\"1.3.0\"}\r\n");
    // The downloaded archives stay in the game folder after they are unpacked.
    EXPECT_EQ(filesBelow(w.game),
              QStringList({QStringLiteral("ZelQarix/GameClient.exe"), QStringLiteral("ZelQarix/data/patch.txt"),
                           QStringLiteral("ZelQarix/ui/readme.txt"), QStringLiteral("mod_tvbn.zip"),
                           QStringLiteral("mod_tvbn_patch.zip"), QStringLiteral("mod_tvbn_version.txt")}));
}

TEST(PackageWorker, WhatIsListed)
{
    struct Case {
        const char *name;
        bool clientPresent;
        bool repair;
        bool firstZip;
        const char *firstVer;
        QByteArray localVersion; // empty: no version file
        QStringList listed;
    };
    const QString main = QStringLiteral("mod_tvbn.zip");
    const QString patch = QStringLiteral("mod_tvbn_patch.zip");
    // Per the rows: the main package is listed when the client is missing or on repair, unless its
    // address is empty. The patch is listed when FirstVer is newer than the local version, or when
    // the version file is missing or unreadable. An empty FirstVer lists no patch.
    const Case cases[] = {
        {"client present, no patch version: nothing", true, false, true, "", {}, {}},
        {"client missing", false, false, true, "", {}, {main}},
        {"repair", true, true, true, "", {}, {main}},
        {"repair with an empty main package address", true, true, false, "", {}, {}},
        {"patch newer", true, false, true, "1.3.0", "{\"version\":\"1.2.9\"}", {patch}},
        {"patch not newer", true, false, true, "1.2", "{\"version\":\"1.2.9\"}", {}},
        {"no version file", true, false, true, "1.3.0", {}, {patch}},
        {"a version file with garbage", true, false, true, "1.3.0", "\x01garbage{", {patch}},
    };
    for (const Case &c : cases) {
        Worker w;
        if (c.clientPresent)
            w.installClient();
        if (!c.localVersion.isEmpty())
            w.writeVersion(c.localVersion);
        w.job.FirstVer = QString::fromUtf8(c.firstVer);
        if (!c.firstZip)
            w.job.FirstZip.clear();
        // GetUpgrade is called directly, without starting the thread. The state is dsStartInOne
        // when nothing is listed and dsDownLoad otherwise.
        TDownLoads worker(w.job, c.repair);
        worker.GetUpgrade();
        EXPECT_EQ(worker.Count(), c.listed.size()) << c.name;
        EXPECT_EQ(worker.State(), c.listed.isEmpty() ? dsStartInOne : dsDownLoad) << c.name;
    }
}

TEST(PackageWorker, ThePatchVersionIsRecordedOnlyOnceThePatchIsInstalled)
{
    struct Case {
        const char *name;
        const char *patchPath;
    };
    const Case cases[] = {
        {"patch missing (404)", "/p/absent.zip"},
        {"an HTML page answered with 200", "/p/error.html"},
    };
    for (const Case &c : cases) {
        Worker w;
        w.installClient();
        w.writeVersion("{\"version\":\"1.2.9\"}\r\n");
        w.job.FPathUrl = w.publisher.url() + QLatin1String(c.patchPath);
        const auto worker = w.run();
        // A patch that failed leaves the recorded version at 1.2.9, so it is offered again.
        EXPECT_EQ(w.version(), "{\"version\":\"1.2.9\"}\r\n") << c.name;
        ASSERT_EQ(worker->Failures().size(), 1) << c.name;
        // The single failure line starts with the patch file's name.
        EXPECT_TRUE(worker->Failures()[0].startsWith(QStringLiteral("mod_tvbn_patch.zip"))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(w.game + QStringLiteral("ZelQarix/data/patch.txt"))) << c.name;
        EXPECT_EQ(readFileBytes(w.game + QStringLiteral("ZelQarix/GameClient.exe")), "installed client") << c.name;

        // Offered again at the next start, and then recorded.
        w.job.FPathUrl = w.publisher.url() + QStringLiteral("/p/mod_tvbn_patch.zip");
        const auto again = w.run();
        // The client is present, so only the patch is listed this time.
        EXPECT_EQ(again->Count(), 1) << c.name;
        EXPECT_EQ(w.version(), "{\"version\":\"1.3.0\"}\r\n") << c.name;
        EXPECT_EQ(readFileBytes(w.game + QStringLiteral("ZelQarix/data/patch.txt")), "1.3.0") << c.name;
    }
}

TEST(PackageWorker, AMainPackageThatIsNoArchiveInstallsNothing)
{
    Worker w;
    // An HTML page stands at the main package address. FirstVer is cleared so that no patch is
    // listed.
    w.job.FirstZip = w.publisher.url() + QStringLiteral("/p/error.html");
    w.job.FirstVer.clear();
    const auto worker = w.run();
    ASSERT_EQ(worker->Failures().size(), 1);
    // Only the downloaded page remains; nothing was unpacked from it.
    EXPECT_EQ(filesBelow(w.game), QStringList({QStringLiteral("mod_tvbn.zip")}));
}

TEST(PackageWorker, TheFinishingStepRewritesAPlainEnvironmentFile)
{
    Worker w;
    w.installClient();
    w.job.FirstVer.clear();
    writeFileBytes(w.game + QStringLiteral("env.json"), "old content");
    const auto worker = w.run();
    EXPECT_EQ(worker->Count(), 0);
    // An existing plain env.json is replaced by encrypted JSON carrying the job's appid and
    // promoter. ReadEncryptedFile decodes it for the comparison.
    EXPECT_EQ(ReadEncryptedFile(readFileBytes(w.game + QStringLiteral("env.json"))),
              QStringLiteral("{\"appid\":1001,\"promoteid\":7,\"oper_mode\":1}"));
    // Without one, none is made.
    Worker bare;
    bare.installClient();
    bare.job.FirstVer.clear();
    bare.run();
    // The finishing step does not create env.json when none is present.
    EXPECT_FALSE(QFileInfo::exists(bare.game + QStringLiteral("env.json")));
}

TEST(PackageWorker, TheGameModuleIsRenamedAndLaunchersAreLeftAlone)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QDir().mkpath(folder + QStringLiteral("ZelQarix"));
    // The helper program carries the version block of a game module, the dummy launcher that of
    // a launcher.
    QFile::copy(QStringLiteral(PACKAGE_HELPER_PATH), folder + QStringLiteral("Game.exe"));
    QFile::copy(QStringLiteral(DUMMY_LAUNCHER_PATH), folder + QStringLiteral("Login.exe"));
    writeFileBytes(folder + QStringLiteral("Plain.exe"), "no version block");
    // Only the file with a game module's version block is moved to ZelQarix/GameClient.exe. The
    // launcher and the file without a version block keep their names.
    ModifyExeFileName(folder);
    EXPECT_EQ(filesBelow(folder), QStringList({QStringLiteral("Login.exe"), QStringLiteral("Plain.exe"),
                                               QStringLiteral("ZelQarix/GameClient.exe")}));

    // An existing game client is not replaced.
    QFile::copy(QStringLiteral(PACKAGE_HELPER_PATH), folder + QStringLiteral("Second.EXE"));
    ModifyExeFileName(folder);
    // With GameClient.exe already in place, the second game module, which has an upper-case
    // extension, stays where it is.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Second.EXE")));
}
