/*
 * Runs CatalogueRetrieval against a publisher process and, for one test, a minimal HTTP server. A
 * host stub records status lines and counts settings reads, view fills and connect-timer arms.
 * CheckServerInfo fetches the mod document, trying ServerListURL, then ServerListURL2, then
 * ServerListURL3, and calls CreateGameSdk once it has a modData element. It hands the server list
 * download to a worker that reports through serverListFinished, which awaitServerList waits for in
 * an event loop. LoadServerListText parses a list directly and copies the root's display options
 * into Globals.
 */
#include "catalogue/CatalogueRetrieval.h"

#include "support/MiniHttpServer.h"
#include "support/PublisherProcess.h"
#include "support/QtPrinters.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zel;
using json = nlohmann::json;

namespace {

class RecordingHost : public CatalogueHost {
public:
    void Print(TMessageType type, const QString &message) override
    {
        // mtError becomes "E:" and every other type becomes "N:", so the tests compare severity
        // and text together.
        prints << (type == mtError ? QStringLiteral("E:") : QStringLiteral("N:")) + message;
    }
    TExeInfo ReadRecord() override { return record; }
    void CreateGameSdk(int appid, const QString &, int gameId, int) override
    {
        sdkAppid = appid;
        sdkGameId = gameId;
    }
    // A fixed loopback address; it matters only for servers in the whitelisted state.
    QString PublicIp() override { return QStringLiteral("127.0.0.1"); }
    void ReadSettings() override { ++settingsReads; }
    void FillView() override { ++viewFills; }
    void ArmConnectTimer() override { ++timerArms; }

    TExeInfo record;
    QStringList prints;
    int sdkAppid = -1;
    int sdkGameId = -1;
    int settingsReads = 0;
    int viewFills = 0;
    int timerArms = 0;
};

// Waits for the server list worker's outcome; nullopt when it never came.
std::optional<bool> awaitServerList(CatalogueRetrieval &retrieval, int ms = 10000)
{
    // The timer bounds the wait: if it fires before the signal, outcome stays empty and nullopt is
    // returned.
    std::optional<bool> outcome;
    QEventLoop loop;
    QObject::connect(&retrieval, &CatalogueRetrieval::serverListFinished, &loop, [&](bool loaded) {
        outcome = loaded;
        loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return outcome;
}

void writeContent(const PublisherProcess &publisher, const char *name, const QByteArray &bytes)
{
    QFile file(publisher.contentPath(QString::fromLatin1(name)));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

const QByteArray kServerList = R"({"serverGroup": [{"tag": 1, "name": "一区"}],
  "serverData": [{"tag": 1, "srvid": "101", "srvname": "龙城", "srvip": "127.0.0.1", "port": "7000", "state": 2}]})";

struct Fixture {
    // Each fixture starts its own publisher with the given config and writes both documents to it.
    // The appid 55 set here is the value CreateGameSdk later receives.
    Fixture(const json &config = json::object()) : publisher(config)
    {
        writeContent(publisher, "mod.json",
                     R"({"modData": [{"srvlist": "${base}/srvlist.json", "gameid": "1001"}]})");
        writeContent(publisher, "srvlist.json", kServerList);
        globals.g_ExeInfo.appid = 55;
    }
    QString url(const char *path) const { return publisher.url() + QLatin1String(path); }

    PublisherProcess publisher;
    RecordingHost host;
    TServerInfo root;
    Globals globals;
};

} // namespace

TEST(Retrieval, LocalTestModeAndItsSpelling)
{
    Fixture f;
    // Lowercase "local" skips the mod fetch and lists three fixed test servers; ServerListURL2 is
    // never tried, so sdkAppid stays -1.
    f.host.record.ServerListURL = QStringLiteral("local");
    f.host.record.ServerListURL2 = f.url("/mod.json");
    CatalogueRetrieval retrieval(f.root, f.globals, f.host);
    EXPECT_TRUE(retrieval.CheckServerInfo());
    ASSERT_EQ(f.root.ServerList.Count(), 3);
    EXPECT_EQ(f.root.ServerList.items()[1].DisplayName, QStringLiteral("本地测试(192.168.0.1:7000)"));
    EXPECT_EQ(f.root.ResFolder(), QStringLiteral("ZelResource\\"));
    EXPECT_EQ(f.host.settingsReads, 1);
    EXPECT_EQ(f.host.viewFills, 1);
    EXPECT_TRUE(f.host.prints.isEmpty());
    EXPECT_EQ(f.host.sdkAppid, -1) << "no mod document was fetched";

    Fixture g;
    g.host.record.ServerListURL = QStringLiteral("Local");
    CatalogueRetrieval capital(g.root, g.globals, g.host);
    // "Local" is treated as a URL and fails, as do the two empty backups; each failure prints its
    // own line before the final error.
    EXPECT_FALSE(capital.CheckServerInfo());
    EXPECT_EQ(
        g.host.prints,
        QStringList({QStringLiteral("N:获取主服务器列表信息失败,正在尝试获取1号备用列表"),
                     QStringLiteral("N:获取1号备用服务器列表信息失败,正在尝试获取2号备用列表"),
                     QStringLiteral("N:无法获取服务器列表..."), QStringLiteral("E:获取登陆器列表失败...")}));
}

TEST(Retrieval, FallBacksThenServerListOnTheWorker)
{
    Fixture f;
    // The 404 and the empty ServerListURL2 both fail, so ServerListURL3 is the one that succeeds.
    f.host.record.ServerListURL = f.url("/missing-mod.json"); // 404 counts as a failed attempt
    f.host.record.ServerListURL3 = f.url("/mod.json");
    CatalogueRetrieval retrieval(f.root, f.globals, f.host);
    EXPECT_TRUE(retrieval.CheckServerInfo());
    EXPECT_EQ(f.host.sdkAppid, 55);
    EXPECT_EQ(f.host.sdkGameId, 1001);
    // The gameid string "1001" is stored as text in the record and passed to the SDK as the
    // integer 1001.
    EXPECT_EQ(f.globals.g_ExeInfo.sGameId, QStringLiteral("1001"));
    EXPECT_EQ(awaitServerList(retrieval), true);
    EXPECT_EQ(
        f.host.prints,
        QStringList({QStringLiteral("N:获取主服务器列表信息失败,正在尝试获取1号备用列表"),
                     QStringLiteral("N:获取1号备用服务器列表信息失败,正在尝试获取2号备用列表"),
                     QStringLiteral("N:更新登陆器列表完成..."), QStringLiteral("N:开始请求服务器列表信息"),
                     QStringLiteral("N:服务器列表信息获取完毕")}));
    ASSERT_EQ(f.root.ServerList.Count(), 1);
    EXPECT_EQ(f.root.ServerList.items()[0].DisplayName, QStringLiteral("龙城"));
    EXPECT_EQ(f.host.viewFills, 1);
    EXPECT_EQ(f.host.settingsReads, 1);
    EXPECT_EQ(f.host.timerArms, 1);
}

// The root's display options reach the game settings after every server list load.
TEST(Retrieval, DisplayOptionsCopiedIntoTheGameSettings)
{
    // ds1024 gives 1024×768 and ds800 gives 800×600, while dsNormal leaves 640×480. A true
    // ClassicsUI clears g_bNoClassicUI.
    const struct {
        bool classics;
        TDisplaySize size;
        bool noClassicUI;
        int width, height;
    } cases[] = {
        {true, ds1024, false, 1024, 768},
        {false, ds800, true, 800, 600}, // a false ClassicsUI leaves the setting alone
        {true, dsNormal, false, 640, 480},
    };
    for (const auto &c : cases) {
        RecordingHost host;
        TServerInfo root;
        Globals globals;
        globals.g_bFullScreen = false;
        globals.g_bVBlank = true;
        globals.g_bDo3D = true;
        globals.g_bNoClassicUI = true;
        globals.g_nWindowWidth = 640;
        globals.g_nWindowHeight = 480;
        root.FullScreen = true;
        root.VBlank = false;
        root.Do3D = false;
        root.ClassicsUI = c.classics;
        root.DisplaySize = c.size;
        CatalogueRetrieval retrieval(root, globals, host);
        // Parsing the text directly reads the settings once and fills the view once, without any
        // fetch.
        retrieval.LoadServerListText(QString::fromUtf8(kServerList));
        EXPECT_TRUE(globals.g_bFullScreen);
        EXPECT_FALSE(globals.g_bVBlank);
        EXPECT_FALSE(globals.g_bDo3D);
        EXPECT_EQ(globals.g_bNoClassicUI, c.noClassicUI) << int(c.size);
        EXPECT_EQ(globals.g_nWindowWidth, c.width) << int(c.size);
        EXPECT_EQ(globals.g_nWindowHeight, c.height) << int(c.size);
        EXPECT_EQ(host.settingsReads, 1);
        EXPECT_EQ(host.viewFills, 1);
    }
}

// The server list is decoded as its answer declares; the GB family goes through the ANSI code
// page, quoted or not, in any letter case.
TEST(Retrieval, ServerListInTheDeclaredCharacterSet)
{
    // "龙城" in GBK, from Python: "龙城".encode("gbk").hex() == "c1fab3c7".
    const QByteArray list = R"({"serverGroup": [{"tag": 1, "name": "z"}],
        "serverData": [{"tag": 1, "srvname": ")"
                            + QByteArray::fromHex("c1fab3c7") + R"("}]})";
    // One content type quotes a lowercase charset, and the other uses a mixed-case parameter name
    // with GB2312.
    for (const char *type : {"application/json; charset=\"gbk\"", "application/json;Charset=GB2312"}) {
        MiniHttpServer lists;
        lists.respond({200, list, {{"Content-Type", type}}});
        Fixture f;
        // The mod document points the server list at the minimal server, so that server's
        // Content-Type governs decoding.
        writeContent(f.publisher, "mod.json",
                     R"({"modData": [{"srvlist": ")" + lists.url().toUtf8() + R"(/srvlist.json"}]})");
        f.host.record.ServerListURL = f.url("/mod.json");
        CatalogueRetrieval retrieval(f.root, f.globals, f.host);
        ASSERT_TRUE(retrieval.CheckServerInfo());
        ASSERT_EQ(awaitServerList(retrieval), true) << type;
        ASSERT_EQ(f.root.ServerList.Count(), 1) << type;
        EXPECT_EQ(f.root.ServerList.GetItem(0)->DisplayName, QStringLiteral("龙城")) << type;
    }
}

TEST(Retrieval, DocumentsThatLeadNowhere)
{
    Fixture f;
    // An empty srvlist fails with only the error line, yet the SDK has already been created by
    // then. The 25-digit gameid is kept as its first 20 characters, "12345678901234567890", and
    // reads as 0 as an integer.
    writeContent(f.publisher, "empty.json",
                 R"({"modData": [{"srvlist": "", "gameid": "1234567890123456789012345"}]})");
    f.host.record.ServerListURL = f.url("/empty.json");
    CatalogueRetrieval retrieval(f.root, f.globals, f.host);
    EXPECT_FALSE(retrieval.CheckServerInfo());
    EXPECT_EQ(f.host.prints, QStringList{QStringLiteral("E:获取登陆器列表失败...")});
    EXPECT_EQ(f.globals.g_ExeInfo.sGameId, QStringLiteral("12345678901234567890"));
    EXPECT_EQ(f.host.sdkGameId, 0);

    Fixture g;
    // A server list that is not JSON still ends as a success, with no servers and one view fill.
    writeContent(g.publisher, "srvlist.json", "<html>not json</html>");
    g.host.record.ServerListURL = g.url("/mod.json");
    CatalogueRetrieval notJson(g.root, g.globals, g.host);
    EXPECT_TRUE(notJson.CheckServerInfo());
    EXPECT_EQ(awaitServerList(notJson), true);
    EXPECT_EQ(g.root.ServerList.Count(), 0);
    EXPECT_EQ(g.host.viewFills, 1);
}

TEST(Retrieval, StalledServerListEndsAfterItsBound)
{
    // The publisher stalls the list download, and the retrieval's own 500 ms bound has to end it
    // well inside the 8 000 ms wait.
    Fixture f(json::parse(
        R"({"stallLimitMs": 20000, "faults": [{"path": "/srvlist.json", "stall": true, "cutAfter": 5}]})"));
    f.host.record.ServerListURL = f.url("/mod.json");
    CatalogueBounds bounds;
    bounds.serverListStallMs = 500;
    CatalogueRetrieval retrieval(f.root, f.globals, f.host, bounds);
    EXPECT_TRUE(retrieval.CheckServerInfo());
    EXPECT_EQ(awaitServerList(retrieval, 8000), false);
    EXPECT_EQ(f.host.timerArms, 1) << "the deferred connection is armed in every case";
    EXPECT_EQ(f.host.prints, QStringList({QStringLiteral("N:更新登陆器列表完成..."),
                                          QStringLiteral("N:开始请求服务器列表信息")}))
        << "a failed download leaves the start of the request on the status line";
    // A failed download never fills the view.
    EXPECT_EQ(f.host.viewFills, 0);
}
