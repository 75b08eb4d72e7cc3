/*
 * Fills the skin's server trees and server combo boxes from the server list, and the resolution
 * and download-speed boxes from fixed lists, writing the user's choices into the globals. Presses
 * on a tree and activations of a server combo reach the host as connection requests; while the
 * host reports AtCheckVer, tree selections and combo changes are refused. setControls must run
 * before the fill methods, which walk only the guarded lists it builds. fillTree keeps the
 * preselected node in m_playerNode, which SelectRememberedNode and DeferredConnect use later.
 */
#include "shell/app/ServerView.h"

#include "catalogue/ServerPreselection.h"
#include "core/Log.h"
#include "shell/ui/controls/TuCombobox.h"
#include "shell/ui/controls/TuTreeView.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTreeWidgetItem>

namespace zel {

namespace {

// Current local date and time in the locale's short format, stamped on the log lines.
QString now()
{
    return QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

// The server a tree node or combo item carries; group nodes and the placeholder carry none.
constexpr int kServerRole = Qt::UserRole + 1;

// Stores the raw pointer as an integer in the item's data; the server item must outlive every node
// and entry that carries it, since nothing here owns or tracks it.
QVariant serverData(TServerItem *item)
{
    return QVariant::fromValue(reinterpret_cast<quintptr>(item));
}

// Reverses serverData; an empty QVariant gives 0, so the placeholder entry and group nodes yield a
// null server.
TServerItem *serverFrom(const QVariant &data)
{
    return reinterpret_cast<TServerItem *>(data.value<quintptr>());
}

// Selections of the server tree go through this model, which refuses them while the start-up
// checks run; programmatic selections are refused the same way.
class GuardedSelectionModel : public QItemSelectionModel {
public:
    // Keeps a reference to the host, which must outlive every tree using this model.
    GuardedSelectionModel(QAbstractItemModel *model, const ServerViewHost &host, QObject *parent)
        : QItemSelectionModel(model, parent), m_host(host)
    {}
    // Both select overloads are guarded, since the view may select through either one.
    void select(const QModelIndex &index, SelectionFlags command) override
    {
        if (!m_host.AtCheckVer())
            QItemSelectionModel::select(index, command);
    }
    void select(const QItemSelection &selection, SelectionFlags command) override
    {
        if (!m_host.AtCheckVer())
            QItemSelectionModel::select(selection, command);
    }

private:
    const ServerViewHost &m_host;
};

// The last control, or null when the list is empty or that control has been destroyed.
template <typename T> T *lastOf(const QList<QPointer<T>> &controls)
{
    return controls.isEmpty() ? nullptr : controls.last().data();
}

} // namespace

// The items of every resolution box; g_nResolution is an index into this list.
const QStringList ServerView::kResolutions = {QStringLiteral("1280x800"), QStringLiteral("1024x768"),
                                               QStringLiteral("800x600")};
// The download-speed choices; FillSpeedList always selects the third.
const QStringList ServerView::kSpeeds = {QStringLiteral("高速"), QStringLiteral("正常"), QStringLiteral("流畅"),
                                          QStringLiteral("节能")};
// Row 0 of each server combo; it carries no server data, so it maps to a null server.
const QString ServerView::kComboPlaceholder = QStringLiteral("———————————请下拉选择区服————————————");

ServerView::ServerView(Globals &globals, TServerInfo &root, ServerViewHost &host)
    : m_globals(globals), m_root(root), m_host(host)
{
}

// setControls must come before any fill; the lists it builds are the only controls the other
// methods reach.
void ServerView::setControls(const SkinControls &controls)
{
    m_componentCount = controls.size();
    m_lists = Guarded(controls.anyOf<TuTreeView, TuServerCombobox>());
    m_trees = Guarded(controls.all<TuTreeView>());
    m_resolutions = Guarded(controls.all<TuResolutionCombobox>());
    m_speeds = Guarded(controls.all<TuXnCombobox>());
    for (TuTreeView *tree : controls.all<TuTreeView>()) {
        QItemSelectionModel *old = tree->selectionModel();
        tree->setSelectionModel(new GuardedSelectionModel(tree->model(), m_host, tree));
        // The old model is deleted only after the view has switched to the guarded one, so the
        // view never holds a deleted model.
        delete old;
        // Mouse presses land on the viewport, not on the tree, so the filter sits there.
        tree->viewport()->installEventFilter(this);
    }
    // activated fires only on a user's choice, so the index changes made by the fills do not reach
    // these handlers.
    for (TuServerCombobox *combo : controls.all<TuServerCombobox>())
        connect(combo, &QComboBox::activated, this, [this, combo] { ServerComboboxChange(combo); });
    for (TuResolutionCombobox *combo : controls.all<TuResolutionCombobox>())
        connect(combo, &QComboBox::activated, this, [this, combo] { ResolutionComboboxChange(combo); });
    for (TuXnCombobox *combo : controls.all<TuXnCombobox>())
        connect(combo, &QComboBox::activated, this, [this, combo] { XnComboboxChange(combo); });
}

// A press on a tree's viewport goes to TreeMouseDown in viewport coordinates, which itemAt
// expects; the event is never consumed, so the tree still handles it.
bool ServerView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress
        && qobject_cast<TuTreeView *>(static_cast<QWidget *>(watched)->parentWidget()))
        TreeMouseDown(static_cast<QMouseEvent *>(event)->position().toPoint());
    return QObject::eventFilter(watched, event);
}

// Null for a null node and for group nodes, which carry no server data.
TServerItem *ServerView::serverOf(const QTreeWidgetItem *node)
{
    return node ? serverFrom(node->data(0, kServerRole)) : nullptr;
}

// Fills the lists in component order and stops at the first tree that ends up empty, leaving later
// lists and the resolution preselection untouched.
void ServerView::FillServerView()
{
    WriteLog(QStringLiteral("载入游戏列表-开始 %1").arg(now()));
    bool treeEmpty = false;
    for (const QPointer<QWidget> &w : std::as_const(m_lists)) {
        if (auto *tree = qobject_cast<TuTreeView *>(w.data())) {
            fillTree(tree);
            if (tree->topLevelItemCount() == 0) {
                treeEmpty = true;
                break;
            }
        } else if (auto *combo = qobject_cast<TuServerCombobox *>(w.data())) {
            fillCombo(combo);
        }
    }
    if (treeEmpty)
        return;
    // Only the first resolution box is set to the remembered ratio, and only when that ratio is
    // non-empty and matches one of its items exactly.
    if (!m_resolutions.isEmpty() && m_resolutions.first()) {
        TuResolutionCombobox *box = m_resolutions.first();
        const int index = box->findText(m_globals.g_LinkServerNode.ResolutionRatio, Qt::MatchExactly);
        if (index >= 0 && !m_globals.g_LinkServerNode.ResolutionRatio.isEmpty())
            box->setCurrentIndex(index);
    }
    WriteLog(QStringLiteral("载入游戏列表-完成 %1").arg(now()));
}

void ServerView::fillTree(TuTreeView *tree)
{
    tree->setUpdatesEnabled(false);
    tree->clear();
    // Reset on each fill, as clear() deleted the old nodes; with several trees only the last
    // filled tree's remembered node is kept.
    m_playerNode = nullptr;
    const TServerList &servers = m_root.ServerList;
    WriteLog(QStringLiteral("%1  服务器列表 %2").arg(now()).arg(servers.Count()));

    const bool rememberBox = m_host.HasRememberBox();
    QStringList srvids;
    for (qsizetype i = 0; i < servers.Count(); ++i)
        srvids.append(m_root.ServerList.GetItem(i)->Srvid);
    const ServerPreselection choice =
        PreselectServer(srvids, rememberBox, m_globals.g_LinkServerNode.gSrvid, m_globals.g_nServerId);
    QTreeWidgetItem *top = nullptr;
    QTreeWidgetItem *sel = nullptr;
    QTreeWidgetItem *group = nullptr;
    QString previousGroup;
    for (qsizetype i = 0; i < servers.Count(); ++i) {
        TServerItem *server = m_root.ServerList.GetItem(i);
        WriteLog(QStringLiteral("%1   %2  GroupName(%3) DisplayName(%4) StateText(%5) SrvID(%6)")
                     .arg(now())
                     .arg(i)
                     .arg(server->GroupName, server->DisplayName, server->StateText(), server->Srvid));
        // A group is looked up at the first server and whenever the name differs from the previous
        // server's. Existing top-level nodes match case-insensitively, so servers of one group
        // that are not adjacent still share a node: groups A, B, a give two nodes, A holding the
        // first and third servers.
        if (group == nullptr || i == 0 || server->GroupName != previousGroup) {
            group = nullptr;
            for (int r = 0; r < tree->topLevelItemCount() && !group; ++r) {
                QTreeWidgetItem *root = tree->topLevelItem(r);
                if (root->text(0).compare(server->GroupName, Qt::CaseInsensitive) == 0)
                    group = root;
            }
            if (group == nullptr)
                group = new QTreeWidgetItem(tree, {server->GroupName});
        }
        previousGroup = server->GroupName;
        auto *node = new QTreeWidgetItem(group, {server->DisplayName + server->StateText()});
        node->setData(0, kServerRole, serverData(server));
        // Only the preselected server records its group and node; the group is scrolled to the top
        // after the loop.
        if (i != choice.index)
            continue;
        top = group;
        sel = node;
        if (choice.players)
            m_playerNode = node;
        if (rememberBox)
            WriteLog(QStringLiteral("%1  %2  %3")
                         .arg(now(), choice.players ? QStringLiteral("选中默认服务器") : QStringLiteral("选中首区服务器"))
                         .arg(m_globals.g_nServerId));
    }
    tree->expandAll();
    tree->setUpdatesEnabled(true);
    // An empty list leaves the action buttons as they were and selects nothing.
    if (tree->topLevelItemCount() == 0)
        return;
    m_host.EnableActionButtons();
    // choice.players makes m_playerNode and sel the same node, so the branches differ only in
    // their log line. setCurrentItem goes through the guarded model and selects nothing while the
    // start-up checks run.
    if (m_playerNode) {
        WriteLog(QStringLiteral("%1   记住玩家登录内容  %2").arg(now()).arg(m_globals.g_nServerId));
        tree->scrollToItem(top, QAbstractItemView::PositionAtTop);
        tree->setCurrentItem(m_playerNode);
    } else if (sel) {
        WriteLog(QStringLiteral("%1  设置默认服务器  %2").arg(now()).arg(m_globals.g_nServerId));
        tree->scrollToItem(top, QAbstractItemView::PositionAtTop);
        tree->setCurrentItem(sel);
    }
}

void ServerView::fillCombo(TuServerCombobox *combo)
{
    // From here on DeferredConnect goes through the combo row; nothing in this file resets the
    // mark.
    m_identifyConnect = QStringLiteral("com");
    // The rebuild runs with the combo's signals blocked, so listeners see no change until it is
    // done.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItem(kComboPlaceholder);
    for (qsizetype i = 0; i < m_root.ServerList.Count(); ++i) {
        TServerItem *server = m_root.ServerList.GetItem(i);
        combo->addItem(server->DisplayName);
        // The data goes on the row just added: because of the placeholder at row 0, server i sits
        // at row i + 1.
        combo->setItemData(combo->count() - 1, serverData(server), kServerRole);
    }
    combo->setCurrentIndex(0);
}

void ServerView::FillResolutionList()
{
    WriteLog(QStringLiteral("载入分辨率 窗体控件数量:%1  分辨率序号:%2")
                 .arg(m_componentCount)
                 .arg(m_globals.g_nResolution));
    for (TuResolutionCombobox *box : std::as_const(m_resolutions)) {
        if (!box)
            continue;
        const QSignalBlocker blocker(box);
        box->clear();
        box->addItems(kResolutions);
        // An index above the item count becomes 8, past the three items: g_nResolution 5 becomes
        // 8, nothing is selected and g_sResolution is emptied. An index equal to the count (3) is
        // kept but also selects nothing.
        if (box->count() < m_globals.g_nResolution)
            m_globals.g_nResolution = 8;
        // An index past the three items selects nothing.
        box->setCurrentIndex(m_globals.g_nResolution < box->count() ? m_globals.g_nResolution : -1);
        // With several boxes, the last box's text is the one stored.
        m_globals.g_sResolution = box->currentIndex() >= 0 ? box->currentText() : QString();
    }
}

void ServerView::FillSpeedList()
{
    WriteLog(QStringLiteral("载入下载线程 窗体控件数量:%1  下载线程序号:%2")
                 .arg(m_componentCount)
                 .arg(m_globals.g_nXnTask));
    for (TuXnCombobox *box : std::as_const(m_speeds)) {
        if (!box)
            continue;
        const QSignalBlocker blocker(box);
        box->clear();
        box->addItems(kSpeeds);
        // Each box resets the stored speed to index 2, discarding any earlier g_nXnTask.
        m_globals.g_nXnTask = 2;
        box->setCurrentIndex(2);
    }
}

// Only the tree that owns the remembered node reselects it; during the start-up checks the guarded
// model refuses the selection.
void ServerView::SelectRememberedNode()
{
    if (m_playerNode == nullptr)
        return;
    for (TuTreeView *tree : std::as_const(m_trees))
        if (tree && m_playerNode->treeWidget() == tree)
            tree->setCurrentItem(m_playerNode);
}

void ServerView::TreeMouseDown(const QPoint &pos)
{
    WriteLog(QStringLiteral("TreeMouseDown 1 "));
    // The last tree is used whichever viewport received the press.
    TuTreeView *tree = lastOf(m_trees);
    if (tree == nullptr) {
        WriteLog(QStringLiteral("TreeMouseDown TreeView = nil"));
        return;
    }
    // Empty space connects nothing; a group node passes a null server to ConnectServer.
    if (QTreeWidgetItem *node = tree->itemAt(pos))
        m_host.ConnectServer(serverOf(node));
}

void ServerView::ServerComboboxChange(QComboBox *combo)
{
    if (m_host.AtCheckVer())
        return;
    // The row is stored as it is, placeholder 0 included; the placeholder then connects to a null
    // server.
    m_globals.g_LinkServerNode.comBoxInfo = combo->currentIndex();
    m_host.EnableActionButtons();
    m_host.ConnectCombo(serverFrom(combo->currentData(kServerRole)));
}

// Sets every server combo to index with its signals blocked and connects to the server of the last
// combo set. When comBoxInfo is -1 no combo is touched and the host gets a null server.
void ServerView::ConnectComboIndex(int index)
{
    if (m_host.AtCheckVer())
        return;
    TServerItem *server = nullptr;
    for (QWidget *w : std::as_const(m_lists)) {
        auto *combo = qobject_cast<TuServerCombobox *>(w);
        if (!combo || m_globals.g_LinkServerNode.comBoxInfo == -1)
            continue;
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(index);
        server = serverFrom(combo->currentData(kServerRole));
    }
    m_host.EnableActionButtons();
    m_host.ConnectCombo(server);
}

void ServerView::ResolutionComboboxChange(QComboBox *combo)
{
    // A cleared box (index -1) leaves the stored resolution as it was.
    if (combo->currentIndex() >= 0) {
        m_globals.g_nResolution = combo->currentIndex();
        m_globals.g_sResolution = combo->currentText();
    }
    WriteLog(QStringLiteral("g_sResolution %1").arg(m_globals.g_sResolution));
}

void ServerView::XnComboboxChange(QComboBox *combo)
{
    if (combo->currentIndex() >= 0)
        m_globals.g_nXnTask = combo->currentIndex();
    WriteLog(QStringLiteral("g_nXnTask %1").arg(m_globals.g_nXnTask));
}

// Does anything only when fillTree found a remembered player node. After a combo fill the stored
// combo row is connected; otherwise the node's own server is.
void ServerView::DeferredConnect()
{
    if (m_playerNode == nullptr)
        return;
    if (m_identifyConnect == QStringLiteral("com"))
        ConnectComboIndex(m_globals.g_LinkServerNode.comBoxInfo);
    else
        m_host.ConnectServer(serverOf(m_playerNode));
}

// Opens or closes the popup of the last resolution box, depending on whether its list is showing.
void ServerView::ToggleResolutionList()
{
    TuResolutionCombobox *box = lastOf(m_resolutions);
    if (!box)
        return;
    if (box->view()->isVisible())
        box->hidePopup();
    else
        box->showPopup();
}

} // namespace zel
