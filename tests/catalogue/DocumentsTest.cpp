/*
 * Checks how TServerInfo and TModinfo read the mod document and the server list document from JSON
 * strings, without any network. Both loaders store keys as they read them and throw ZelError when
 * the document has the wrong shape, keeping whatever was read before the throw. The server list
 * loader matches each server to its group by tag and appends to the lists already held. It asks a
 * callback for the machine's public address when a server has the whitelisted state. Integer
 * fields follow one rule whether the JSON holds a number, a string or a boolean. The last tests
 * cover Clear, the per-type file counts and items keeping their addresses while lists grow.
 */
#include "catalogue/TServerInfo.h"
#include "core/Deployment.h"
#include "core/ZelError.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace zel;

TEST(ModInfo, FirstElementAndConversions)
{
    TServerInfo root;
    // Only the first modData element is read; the string "12" converts to 12, while "abc" reads as
    // 0.
    root.LoadModInfoFromJSONString(QStringLiteral(R"({"resUrl_pc": "http://p/zip", "urlsuffix": "12",
        "currVersion": "abc", "modData": [
          {"srvlist": "http://s/list.json", "gameid": 1001, "noticeURL": "n", "homeURL": "h", "helpURL": "c"},
          {"srvlist": "second"}, {"srvlist": "third"}]})"));
    EXPECT_EQ(root.Modinfo.ServerLstUrl(), QStringLiteral("http://s/list.json"));
    EXPECT_EQ(root.Modinfo.GameID(), QStringLiteral("1001"));
    EXPECT_EQ(root.Modinfo.urlsuffix, 12);
    EXPECT_EQ(root.Modinfo.currVersion, 0);
    // noticeURL becomes LoginURL, homeURL fills both PayURL and HomeURL, helpURL becomes
    // ContactURL, and resUrl_pc becomes FirstZip.
    EXPECT_EQ(root.LoginURL, QStringLiteral("n"));
    EXPECT_EQ(root.PayURL, QStringLiteral("h"));
    EXPECT_EQ(root.HomeURL, QStringLiteral("h"));
    EXPECT_EQ(root.ContactURL, QStringLiteral("c"));
    EXPECT_EQ(root.FirstZip, QStringLiteral("http://p/zip"));
    // 32 characters is the length of an MD5 digest written in hex.
    EXPECT_EQ(root.FModInfoMd5.size(), 32);

    TModinfo model;
    model.InitModinfo(QStringLiteral(R"({"modData": [{"gameid": "1001", "srvlist": "x"}]})"));
    EXPECT_EQ(model.GameID(), QStringLiteral("1001"));
    // Text that is not JSON is ignored without a throw and leaves the earlier values in place.
    model.InitModinfo(QStringLiteral("not json"));
    EXPECT_EQ(model.ServerLstUrl(), QStringLiteral("x"));
    model.InitModinfo(QStringLiteral(R"({"resVer": "2", "modData": []})"));
    EXPECT_EQ(model.ServerLstUrl(), QStringLiteral("x")) << "an empty modData keeps the element";
    EXPECT_EQ(model.Ver(), QStringLiteral("2"));
    // A missing modData throws, and so do a modData that is an object and a top-level array.
    EXPECT_THROW(model.InitModinfo(QStringLiteral(R"({"resVer": "3"})")), ZelError);
    EXPECT_EQ(model.Ver(), QStringLiteral("3")) << "top-level keys are stored before the raise";
    EXPECT_THROW(model.InitModinfo(QStringLiteral(R"({"modData": {"srvlist": "y"}})")), ZelError);
    EXPECT_THROW(model.InitModinfo(QStringLiteral("[1, 2]")), ZelError);
}

// Whatever number a document holds, an integer view reads a defined value: only a decimal
// integer counts, however it is written; anything else reads 0.
TEST(JsonNumbers, OnlyDecimalIntegersCount)
{
    // "4294967297" is 2^32 + 1, so keeping the low 32 bits gives 1. Strings are trimmed, as " -7 "
    // shows, and true reads as 1. Fractions and exponents read 0 even when the value is whole, as
    // with 12.0 and 1e3.
    const struct {
        const char *json;
        qint32 value;
    } cases[] = {
        {"12", 12},
        {"\"12\"", 12},
        {"\" -7 \"", -7},
        {"true", 1},
        {"null", 0},
        {"4294967297", 1}, // the low 32 bits
        {"12.5", 0},
        {"12.0", 0},
        {"1e3", 0},
        {"1e300", 0},
        {"-1e300", 0},
        {"1e19", 0},
        {"18446744073709551615", 0},
        {"\"$10\"", 0},
        {"\"0x10\"", 0},
        {"\"12abc\"", 0},
        {"[12]", 0},
        {"{}", 0},
    };
    for (const auto &c : cases) {
        TModinfo model;
        // A fresh model for each case, so a value from an earlier case cannot carry over.
        model.InitModinfo(QStringLiteral(R"({"currVersion": %1, "modData": []})").arg(QLatin1String(c.json)));
        EXPECT_EQ(model.currVersion, c.value) << c.json;
    }
}

// A server's numbers read the same for the whitelist test, the group match and the stored fields.
TEST(JsonNumbers, ServerFieldsFollowTheSameRule)
{
    TServerInfo root;
    // The tag 1e300 reads 0 and so matches group 0. The server with state " 5 " trims to the
    // whitelisted state, but the address "nobody" is not in an empty whitelist, so it is left out
    // and three servers remain.
    root.LoadServerListFromJSONString(QStringLiteral(R"({"serverGroup": [{"tag": 0, "name": "z"}],
        "serverData": [
          {"tag": 1e300, "srvname": "huge tag", "mainsrvid": 1e300, "port": "7000", "state": 1},
          {"tag": 0, "srvname": "hex", "port": "$1B58", "state": "0x4"},
          {"tag": 0, "srvname": "fraction", "port": 7000.0, "state": 5.5},
          {"tag": 0, "srvname": "whitelisted", "state": " 5 "}
        ]})"),
                                      [] { return QStringLiteral("nobody"); });
    ASSERT_EQ(root.ServerList.Count(), 3);
    const auto &s = root.ServerList.items();
    EXPECT_EQ(s[0].DisplayName, QStringLiteral("huge tag")) << "a tag that is no integer reads 0";
    // The host is built as "s" + mainsrvid + "-" + srvRoot, so mainsrvid 1e300 gives "s0-" because
    // this document has no srvRoot.
    EXPECT_EQ(s[0].Host, QStringLiteral("s0-"));
    EXPECT_EQ(s[0].Port, 7000);
    // Stored fields that do not convert read -1 here, unlike the 0 that TModinfo's currVersion
    // reads.
    EXPECT_EQ(s[1].Port, -1) << "\"$1B58\" is not a decimal port";
    EXPECT_EQ(s[1].State, -1);
    EXPECT_EQ(s[2].DisplayName, QStringLiteral("fraction")) << "5.5 is not the whitelisted state";
    EXPECT_EQ(s[2].Port, -1);
    EXPECT_EQ(s[2].State, -1);
}

TEST(ServerList, GroupsServersAndWhitelist)
{
    TServerInfo root(Deployment::FromJson(R"({"resourceHost": "10.9.8.7"})", Deployment::Defaults()));
    int ipAsked = 0;
    // Counts calls, so the test can check that the public address is asked for once in the whole
    // load, even with several servers involved.
    const auto publicIp = [&] {
        ++ipAsked;
        return QStringLiteral("203.0.113.5");
    };
    root.LoadServerListFromJSONString(QStringLiteral(R"({"srvRoot": "zone.example",
        "whitelist": ["  203.0.113.5\t", "10.0.0.1"],
        "serverGroup": [{"tag": 1, "name": "一区"}, {"tag": 3, "name": "三区"}, {"tag": 3, "name": "三区B"}],
        "serverData": [
          {"tag": 1, "srvid": "11", "srvname": "a", "srvip": "1.2.3.4", "port": 7100, "state": 1},
          {"tag": 3, "srvid": "31", "srvname": "b", "mainsrvid": 7, "port": "70a0", "state": 4},
          {"tag": 1, "srvid": "12", "srvname": "c", "srvip": "h", "port": "7200", "state": "5"},
          {"tag": 2, "srvid": "21", "srvname": "nogroup"},
          {"srvid": "00", "srvname": "notag"}
        ]})"),
                                      publicIp);
    // Servers are listed group by group in group order, and in document order within each group.
    // That gives a and c for tag 1, then b under both tag-3 groups. The tag-2 server and the
    // untagged server match no group and are dropped, so the count is 4.
    ASSERT_EQ(root.ServerList.Count(), 4);
    const auto &s = root.ServerList.items();
    EXPECT_EQ(s[0].DisplayName, QStringLiteral("a"));
    EXPECT_EQ(s[0].Port, 7100);
    EXPECT_EQ(s[0].GroupName, QStringLiteral("一区"));
    // State 1 shows "-新服" with image index 1, state 4 shows "-维护", and the port "70a0" reads -1.
    EXPECT_EQ(s[0].StateText(), QStringLiteral("-新服"));
    EXPECT_EQ(s[0].ImageIndex, 1);
    // The resource host comes from the Deployment's resourceHost rather than from the server
    // entry.
    EXPECT_EQ(s[0].ResHost, QStringLiteral("10.9.8.7"));
    EXPECT_EQ(s[0].ResPort, 8001);
    EXPECT_EQ(s[1].DisplayName, QStringLiteral("c")) << "whitelisted: the public address is listed";
    EXPECT_EQ(s[2].Host, QStringLiteral("s7-zone.example"));
    EXPECT_EQ(s[2].Port, -1);
    EXPECT_EQ(s[2].StateText(), QStringLiteral("-维护"));
    EXPECT_EQ(s[3].GroupName, QStringLiteral("三区B")) << "a tag shared by two groups lists the server twice";
    EXPECT_EQ(ipAsked, 1);
    EXPECT_TRUE(root.Whitelist.contains(QStringLiteral("203.0.113.5")));
    EXPECT_EQ(root.Whitelist.entries(),
              QStringList({QStringLiteral("203.0.113.5"), QStringLiteral("10.0.0.1")}));

    // Loading again without clearing appends (and the whitelist grows).
    root.LoadServerListFromJSONString(QStringLiteral(R"({"whitelist": ["x"], "serverGroup": [{"tag": 1}],
        "serverData": [{"tag": 1, "srvname": "again"}]})"),
                                      [] { return QStringLiteral("nobody"); });
    // Servers and whitelist entries are appended (4 + 1 and 2 + 1), while Srvlist drops from three
    // groups to one, so a load replaces the groups.
    EXPECT_EQ(root.ServerList.Count(), 5);
    EXPECT_EQ(root.Srvlist.Count(), 1);
    EXPECT_EQ(root.Whitelist.entries().size(), 3);
}

TEST(ServerList, RejectionsAndEmptyCases)
{
    const auto noIp = [] { return QString(); };
    TServerInfo root;
    // An empty group list matches no tag, so nothing is listed.
    root.LoadServerListFromJSONString(QStringLiteral(R"({"serverGroup": [], "serverData": [{"tag": 0}]})"),
                                      noIp);
    EXPECT_EQ(root.ServerList.Count(), 0);
    root.LoadServerListFromJSONString(QStringLiteral("not json"), noIp);
    EXPECT_EQ(root.ServerList.Count(), 0);
    // With an empty public address, a server with state 5 is dropped rather than listed.
    root.LoadServerListFromJSONString(
        QStringLiteral(R"({"serverGroup": [{"tag": 1}], "serverData": [{"tag": 1, "state": 5}]})"), noIp);
    EXPECT_EQ(root.ServerList.Count(), 0) << "no public address: whitelisted servers are left out";

    // A missing serverGroup, a missing serverData, a serverData object and a whitelist string all
    // throw.
    const char *rejected[] = {
        R"({"serverData": []})",
        R"({"serverGroup": [{"tag": 1, "name": "kept"}]})",
        R"({"serverGroup": [{"tag": 1}], "serverData": {"tag": 1}})",
        R"({"serverGroup": [{"tag": 1}], "whitelist": "1.2.3.4", "serverData": []})",
    };
    for (const char *document : rejected)
        EXPECT_THROW(root.LoadServerListFromJSONString(QString::fromUtf8(document), noIp), ZelError)
            << document;
    EXPECT_EQ(root.Srvlist.Count(), 1) << "groups read before the raise stay";
}

TEST(ServerInfo, ClearResFolderAndCounts)
{
    TServerInfo root;
    // An empty folder falls back to the default "ZelResource\\".
    root.SetResFolder(QString());
    EXPECT_EQ(root.ResFolder(), QStringLiteral("ZelResource\\"));
    // DownType 0, 1 and 2 feed the system, background and download-if-needed counts (1, 2 and 1).
    // Type 3 counts only toward FileCount's total of 5.
    for (quint8 type : {0, 1, 1, 2, 3})
        root.UpdateItems.Add().DownType = type;
    EXPECT_EQ(root.SysFileCount(), 1);
    EXPECT_EQ(root.BgFileCount(), 2);
    EXPECT_EQ(root.DownIfNeedFileCount(), 1);
    EXPECT_EQ(root.FileCount(), 5);
    root.ServerList.Add();
    root.LoginVerURL = QStringLiteral("kept");
    root.FullScreen = true;
    // Clear empties the files and servers and resets FullScreen, but keeps LoginVerURL, the
    // resource folder and MaxClient.
    root.Clear();
    EXPECT_EQ(root.FileCount(), 0);
    EXPECT_EQ(root.ServerList.Count(), 0);
    EXPECT_EQ(root.LoginVerURL, QStringLiteral("kept"));
    EXPECT_FALSE(root.FullScreen);
    EXPECT_EQ(root.ResFolder(), QStringLiteral("ZelResource\\"));
    EXPECT_EQ(root.MaxClient, 3);
}

// The server view and the gate keep pointers to items while more are added.
TEST(ServerInfo, ItemsKeepTheirAddresses)
{
    TServerInfo root;
    TServerItem *first = &root.ServerList.Add();
    first->DisplayName = QStringLiteral("first");
    TUpdateItem *file = &root.UpdateItems.Add();
    file->FileName = QStringLiteral("a.map");
    // A thousand additions would relocate the elements of contiguous storage, so pointers that
    // stay valid show that the lists never move their items.
    for (int i = 0; i < 1000; ++i) {
        root.ServerList.Add().DisplayName = QString::number(i);
        root.UpdateItems.Add();
    }
    EXPECT_EQ(first->DisplayName, QStringLiteral("first"));
    EXPECT_EQ(root.ServerList.GetItem(0), first);
    EXPECT_EQ(file->FileName, QStringLiteral("a.map"));
    EXPECT_EQ(root.ServerList.GetItem(1000)->DisplayName, QStringLiteral("999"));
}
