/*
 * Covers CheckDataFilePresence and LocalClockSeconds against a MiniHttpServer that plays scripted
 * answers and records every request. A data file that is already present leaves the server
 * unasked. A missing data file is fetched in two steps: first a version document, then the file it
 * names, both requested with a v= query taken from the local clock. Any other answer leaves no
 * file at all.
 */
#include "update/DataFilePresence.h"

#include "UpdateTestSupport.h"
#include "support/MiniHttpServer.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace zel;

TEST(DataFilePresence, TheLocalClockIsReadAsIfItWereUtc)
{
    // 2024-03-01 08:30:00 on the local clock; `date -u -d '2024-03-01 08:30:00' +%s` gives 1709281800.
    const QDateTime local(QDate(2024, 3, 1), QTime(8, 30), Qt::LocalTime);
    // The wall-clock fields are counted as if they were UTC, so the result does not depend on the
    // machine's time zone.
    EXPECT_EQ(LocalClockSeconds(local), 1709281800);
}

TEST(DataFilePresence, APresentDataFileMeansNoRequest)
{
    MiniHttpServer server;
    QTemporaryDir dir;
    const QString dataFile = dir.filePath(QStringLiteral("ZelLogin.dat"));
    writeFileBytes(dataFile, "mine");
    // No clock value is passed here; with the file present, no request should be made anyway.
    CheckDataFilePresence(dataFile, server.url());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(readFileBytes(dataFile), "mine");
}

TEST(DataFilePresence, AMissingDataFileIsFetchedBesideTheExecutable)
{
    MiniHttpServer server;
    // The version document is JSON. Its tvbn-version must be the expected build, and a different
    // value is refused in the next test. Its tvbn-pcgamecfg names the file to fetch next.
    server.respond({200, R"({"tvbn-version": "1.0.0.0", "tvbn-pcgamecfg": "Publisher.dat"})"});
    server.respond({200, "the data file"});
    QTemporaryDir dir;
    // The data file lies in a folder that does not exist yet, so the fetch has to create it.
    const QString dataFile = dir.filePath(QStringLiteral("launcher/ZelLogin.dat"));
    const QDateTime now(QDate(2024, 3, 1), QTime(8, 30), Qt::LocalTime);
    // The base address ends in a slash. The request paths checked below show that no doubled slash
    // results.
    CheckDataFilePresence(dataFile, server.url() + u'/', now);
    ASSERT_EQ(server.requests().size(), 2);
    // The v= value equals LocalClockSeconds(now), the same number as in the first test.
    EXPECT_EQ(server.requests()[0].path, "/client/ZelCN/version.dat?v=1709281800");
    EXPECT_EQ(server.requests()[1].path, "/client/ZelCN/Publisher.dat?v=1709281800");
    EXPECT_EQ(readFileBytes(dataFile), "the data file");
    EXPECT_EQ(filesBelow(dir.path()), QStringList({QStringLiteral("launcher/ZelLogin.dat")}))
        << "nothing lands in the working directory";
}

TEST(DataFilePresence, AnythingElseLeavesNoDataFile)
{
    struct Case {
        const char *name;
        QList<ScriptedResponse> answers;
        int requests;
    };
    // The request count covers everything the server saw, including requests answered by the
    // catch-all 404. A rejected version document stops after its single request.
    const Case cases[] = {
        {"another build's version", {{200, R"({"tvbn-version": "1.0.0.1", "tvbn-pcgamecfg": "x.dat"})"}}, 1},
        {"no JSON", {{200, "<html>busy</html>"}}, 1},
        {"version document missing", {{404, "<html>not found</html>"}}, 1},
        {"a name with a folder", {{200, R"({"tvbn-version": "1.0.0.0", "tvbn-pcgamecfg": "../x.dat"})"}}, 1},
        {"data file missing",
         {{200, R"({"tvbn-version": "1.0.0.0", "tvbn-pcgamecfg": "x.dat"})"}, {404, "<html>not found</html>"}},
         3},
        {"data file cut short",
         {{200, R"({"tvbn-version": "1.0.0.0", "tvbn-pcgamecfg": "x.dat"})"}, ScriptedResponse::cut(200, "0123456789", 4)},
         4}, // the cut transfer is tried again once; the 404 answers are not

    };
    for (const Case &c : cases) {
        MiniHttpServer server;
        for (const ScriptedResponse &answer : c.answers)
            server.respond(answer);
        // Requests beyond the scripted answers get a 404 instead of waiting, so they appear in the
        // count.
        server.respondToTheRest({404, "gone"});
        QTemporaryDir dir;
        const QString dataFile = dir.filePath(QStringLiteral("ZelLogin.dat"));
        CheckDataFilePresence(dataFile, server.url());
        EXPECT_EQ(server.requests().size(), c.requests) << c.name;
        // A failed fetch must leave neither the data file nor a partial or temporary file.
        EXPECT_TRUE(filesBelow(dir.path()).isEmpty()) << c.name;
    }
}
