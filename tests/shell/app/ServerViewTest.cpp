/*
 * Checks ServerView against a recording host and real skin controls: how servers are grouped into
 * the tree and listed in the combo box, which node is preselected from remembered values, how
 * deferred and user-driven connects reach the host, and how the resolution and speed lists read
 * and write the globals. Each fixture fills the server list, then hands the controls to the view,
 * and each test calls FillServerView before it inspects the controls and the host. The host
 * records every connect request in call order, so a test can check both the server that was passed
 * and that no call was made.
 */
#include "shell/app/ServerView.h"
#include "shell/ui/controls/TuCombobox.h"
#include "shell/ui/controls/TuTreeView.h"

#include <QTest>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

using namespace zel;

namespace {

// Answers the view's queries from the two flags and records each connect request, tree and combo
// separately, in call order; enabled counts EnableActionButtons calls.
struct FakeHost : ServerViewHost {
    bool atCheckVer = false;
    bool rememberBox = false;
    int enabled = 0;
    QList<TServerItem *> treePicks;
    QList<TServerItem *> comboPicks;
    bool AtCheckVer() const override { return atCheckVer; }
    bool HasRememberBox() const override { return rememberBox; }
    void EnableActionButtons() override { ++enabled; }
    void ConnectServer(TServerItem *item) override { treePicks.append(item); }
    void ConnectCombo(TServerItem *item) override { comboPicks.append(item); }
};

// Members are built in declaration order, so the view is constructed after the globals, root and
// host it takes by reference; the four controls are children of form and are deleted with it.
struct Fixture {
    Globals globals;
    TServerInfo root;
    FakeHost host;
    ServerView view{globals, root, host};
    QWidget form;
    TuTreeView *tree = new TuTreeView(&form);
    TuServerCombobox *servers = new TuServerCombobox(&form);
    TuResolutionCombobox *resolutions = new TuResolutionCombobox(&form);
    TuXnCombobox *speeds = new TuXnCombobox(&form);

    explicit Fixture(const QList<std::pair<QString, QString>> &groupAndSrvid)
    {
        for (const auto &[group, srvid] : groupAndSrvid) {
            TServerItem &item = root.ServerList.Add();
            item.GroupName = group;
            item.DisplayName = QStringLiteral("服") + srvid;
            item.Srvid = srvid;
            item.Host = QStringLiteral("127.0.0.1");
            item.Port = 7000;
        }
        view.setControls(SkinControls({tree, servers, resolutions, speeds}));
    }

    // Text of the first selected node, or an empty string when nothing is selected.
    QString selectedText() const
    {
        const QList<QTreeWidgetItem *> selected = tree->selectedItems();
        return selected.isEmpty() ? QString() : selected.first()->text(0);
    }
};

// "zone" and "Zone" share one group under the first spelling seen, and groups keep the order of
// first appearance: A, B, zone.
TEST(ServerView, GroupsAreMergedByNameWithoutRegardToCase)
{
    Fixture f({{QStringLiteral("A"), QStringLiteral("1")},
               {QStringLiteral("B"), QStringLiteral("2")},
               {QStringLiteral("A"), QStringLiteral("3")},
               {QStringLiteral("zone"), QStringLiteral("4")},
               {QStringLiteral("Zone"), QStringLiteral("5")}});
    // State 1 on the first server gives it the -新服 suffix checked below.
    f.root.ServerList.GetItem(0)->State = 1;
    f.view.FillServerView();

    ASSERT_EQ(f.tree->topLevelItemCount(), 3);
    EXPECT_EQ(f.tree->topLevelItem(0)->text(0), QStringLiteral("A"));
    EXPECT_EQ(f.tree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(f.tree->topLevelItem(1)->childCount(), 1);
    EXPECT_EQ(f.tree->topLevelItem(2)->text(0), QStringLiteral("zone"));
    EXPECT_EQ(f.tree->topLevelItem(2)->childCount(), 2);
    // Display name and state text; the node carries its server.
    QTreeWidgetItem *first = f.tree->topLevelItem(0)->child(0);
    EXPECT_EQ(first->text(0), QStringLiteral("服1-新服"));
    EXPECT_EQ(ServerView::serverOf(first), f.root.ServerList.GetItem(0));
    EXPECT_EQ(ServerView::serverOf(f.tree->topLevelItem(0)), nullptr);

    // The combo box: placeholder first, display names without state text.
    ASSERT_EQ(f.servers->count(), 6);
    EXPECT_EQ(f.servers->itemText(0), ServerView::kComboPlaceholder);
    EXPECT_EQ(f.servers->itemText(1), QStringLiteral("服1"));
    // The fill leaves the placeholder current; five servers plus the placeholder make the six
    // entries.
    EXPECT_EQ(f.servers->currentIndex(), 0);
    // With a server combo box among the controls, the view names its connect path "com".
    EXPECT_EQ(f.view.IDentifyConnect(), QStringLiteral("com"));
    // One fill enables the action buttons exactly once.
    EXPECT_EQ(f.host.enabled, 1);
}

TEST(ServerView, PreselectionFollowsTheRememberBoxRules)
{
    struct Case {
        const char *name;
        bool rememberBox;
        QString gSrvid;
        int serverId;
        QString selected;  // empty: nothing selected
        bool playerNode;   // the selection also becomes the node to connect to
    };
    // With the remember box, only a remembered srvid makes a node to connect to, and without one
    // the first server is merely selected; without the box g_nServerId picks the server, 0 meaning
    // the first; an id that matches nothing leaves both empty.
    const Case cases[] = {
        {"box, nothing remembered: first server, no auto-connect", true, {}, 0, QStringLiteral("服11"), false},
        {"box, remembered id", true, QStringLiteral("12"), 0, QStringLiteral("服12"), true},
        {"box, remembered id matches nothing", true, QStringLiteral("99"), 0, {}, false},
        {"no box, no server id: first server, auto-connect", false, {}, 0, QStringLiteral("服11"), true},
        {"no box, server id", false, {}, 13, QStringLiteral("服13"), true},
        {"no box, server id matches nothing", false, {}, 99, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case, so no selection or global carries over from the case before.
        Fixture f({{QStringLiteral("东"), QStringLiteral("11")},
                   {QStringLiteral("东"), QStringLiteral("12")},
                   {QStringLiteral("西"), QStringLiteral("13")}});
        f.host.rememberBox = c.rememberBox;
        f.globals.g_LinkServerNode.gSrvid = c.gSrvid;
        f.globals.g_nServerId = c.serverId;
        f.view.FillServerView();
        EXPECT_EQ(f.selectedText(), c.selected);
        // playerNode is the tree node a later DeferredConnect uses.
        EXPECT_EQ(f.view.playerNode() != nullptr, c.playerNode);
        if (c.playerNode)
            EXPECT_EQ(f.view.playerNode()->text(0), c.selected);
    }
}

TEST(ServerView, DeferredConnectionTakesThePathOfTheFilledControls)
{
    {
        Fixture f({{QStringLiteral("东"), QStringLiteral("11")}});
        // Only the tree is given, so the connect goes through ConnectServer.
        f.view.setControls(SkinControls({f.tree}));
        f.view.FillServerView();
        f.view.DeferredConnect();
        ASSERT_EQ(f.host.treePicks.size(), 1);
        EXPECT_EQ(f.host.treePicks[0], f.root.ServerList.GetItem(0));
        EXPECT_TRUE(f.host.comboPicks.isEmpty());
    }
    {
        // With a server combo box the combo path runs, and not while the start-up checks do.
        Fixture f({{QStringLiteral("东"), QStringLiteral("11")}, {QStringLiteral("东"), QStringLiteral("12")}});
        f.view.FillServerView();
        // comBoxInfo 2 picks combo index 2, which is the second server because the placeholder
        // takes index 0.
        f.globals.g_LinkServerNode.comBoxInfo = 2;
        // While AtCheckVer is true the deferred connect reports nothing; the same call succeeds
        // once it turns false.
        f.host.atCheckVer = true;
        f.view.DeferredConnect();
        EXPECT_TRUE(f.host.comboPicks.isEmpty());
        f.host.atCheckVer = false;
        f.view.DeferredConnect();
        ASSERT_EQ(f.host.comboPicks.size(), 1);
        EXPECT_EQ(f.host.comboPicks[0], f.root.ServerList.GetItem(1));
        EXPECT_EQ(f.servers->currentIndex(), 2);
        EXPECT_TRUE(f.host.treePicks.isEmpty());
    }
    {
        // Nothing to connect to without a player node.
        Fixture f({{QStringLiteral("东"), QStringLiteral("11")}});
        // With the remember box and nothing remembered, the fill selects the first server but sets
        // no player node.
        f.host.rememberBox = true;
        f.view.setControls(SkinControls({f.tree}));
        f.view.FillServerView();
        f.view.DeferredConnect();
        EXPECT_TRUE(f.host.treePicks.isEmpty());
    }
}

TEST(ServerView, ComboPicksIncludingThePlaceholder)
{
    Fixture f({{QStringLiteral("东"), QStringLiteral("11")}});
    f.view.FillServerView();
    f.servers->setCurrentIndex(1);
    // ServerComboboxChange reads the box's current index itself; index 1 reaches the host as the
    // first server.
    f.view.ServerComboboxChange(f.servers);
    f.servers->setCurrentIndex(0);
    f.view.ServerComboboxChange(f.servers);
    ASSERT_EQ(f.host.comboPicks.size(), 2);
    EXPECT_EQ(f.host.comboPicks[0], f.root.ServerList.GetItem(0));
    EXPECT_EQ(f.host.comboPicks[1], nullptr); // the placeholder carries no server
    // After the placeholder pick comBoxInfo holds 0, the index last picked.
    EXPECT_EQ(f.globals.g_LinkServerNode.comBoxInfo, 0);

    // While the start-up checks run, a pick does nothing.
    f.host.atCheckVer = true;
    f.servers->setCurrentIndex(1);
    f.view.ServerComboboxChange(f.servers);
    EXPECT_EQ(f.host.comboPicks.size(), 2);
    // The ignored pick leaves comBoxInfo at 0 rather than the new index 1.
    EXPECT_EQ(f.globals.g_LinkServerNode.comBoxInfo, 0);
}

TEST(ServerView, TreeClicksConnectGroupsAndServersAlike)
{
    Fixture f({{QStringLiteral("东"), QStringLiteral("11")}});
    f.view.setControls(SkinControls({f.tree}));
    // A 200x200 viewport leaves empty space under the single group and server for the third press.
    f.tree->resize(200, 200);
    f.view.FillServerView();
    QTreeWidgetItem *group = f.tree->topLevelItem(0);
    QTreeWidgetItem *server = group->child(0);
    // The view hears the tree's presses itself.
    QTest::mousePress(f.tree->viewport(), Qt::LeftButton, {}, f.tree->visualItemRect(server).center());
    QTest::mousePress(f.tree->viewport(), Qt::LeftButton, {}, f.tree->visualItemRect(group).center());
    QTest::mousePress(f.tree->viewport(), Qt::LeftButton, {}, QPoint(5, 190)); // below the nodes
    // Without a tree a press has nothing to look up.
    f.view.setControls(SkinControls());
    f.view.TreeMouseDown(QPoint(1, 1));
    // Two picks: the server press gives its item and the group press gives null; the press below
    // the nodes and the treeless call add none.
    ASSERT_EQ(f.host.treePicks.size(), 2);
    EXPECT_EQ(f.host.treePicks[0], f.root.ServerList.GetItem(0));
    EXPECT_EQ(f.host.treePicks[1], nullptr);
}

TEST(ServerView, ResolutionAndSpeedLists)
{
    struct Case {
        int resolution;
        int selected;
        int resolutionAfter;
        QString text;
    };
    // Three entries in every case; g_nResolution 0 to 2 selects that entry and copies its text; 3
    // and 8 stay as they are with nothing selected and empty text; 5 becomes 8.
    for (const Case &c : {Case{1, 1, 1, QStringLiteral("1024x768")}, Case{0, 0, 0, QStringLiteral("1280x800")},
                          Case{3, -1, 3, QString()}, Case{5, -1, 8, QString()}, Case{8, -1, 8, QString()}}) {
        SCOPED_TRACE(c.resolution);
        Fixture f({});
        f.globals.g_nResolution = c.resolution;
        // The stale text shows the fill always rewrites g_sResolution, to empty when nothing is
        // selected.
        f.globals.g_sResolution = QStringLiteral("stale");
        f.view.FillResolutionList();
        EXPECT_EQ(f.resolutions->count(), 3);
        EXPECT_EQ(f.resolutions->currentIndex(), c.selected);
        EXPECT_EQ(f.globals.g_nResolution, c.resolutionAfter);
        EXPECT_EQ(f.globals.g_sResolution, c.text);
    }

    Fixture f({{QStringLiteral("东"), QStringLiteral("11")}});
    f.view.FillSpeedList();
    EXPECT_EQ(f.speeds->count(), 4);
    // The fill preselects 流畅 and stores 2 in g_nXnTask; choosing 节能 stores 3.
    EXPECT_EQ(f.speeds->currentText(), QStringLiteral("流畅"));
    EXPECT_EQ(f.globals.g_nXnTask, 2);
    f.speeds->setCurrentIndex(f.speeds->findText(QStringLiteral("节能")));
    f.view.XnComboboxChange(f.speeds);
    EXPECT_EQ(f.globals.g_nXnTask, 3);

    f.view.FillResolutionList();
    f.resolutions->setCurrentIndex(2);
    // ResolutionComboboxChange copies the box's index and text into both globals.
    f.view.ResolutionComboboxChange(f.resolutions);
    EXPECT_EQ(f.globals.g_nResolution, 2);
    EXPECT_EQ(f.globals.g_sResolution, QStringLiteral("800x600"));

    // The remembered resolution is preselected by the view fill.
    f.globals.g_LinkServerNode.ResolutionRatio = QStringLiteral("1280x800");
    f.view.FillServerView();
    EXPECT_EQ(f.resolutions->currentIndex(), 0);
    // Not when the tree stays empty: the fill ends before it.
    f.root.ServerList.Clear();
    // Index 2 is set first so that a preselection by the fill would show as a change to 0.
    f.resolutions->setCurrentIndex(2);
    f.view.FillServerView();
    EXPECT_EQ(f.resolutions->currentIndex(), 2);
}

} // namespace
