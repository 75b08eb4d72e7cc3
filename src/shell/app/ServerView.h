#pragma once

#include "catalogue/TServerInfo.h"
#include "core/Globals.h"
#include "shell/app/SkinControls.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QTreeWidgetItem;
class QComboBox;

namespace zel {

class TuTreeView;
class TuServerCombobox;
class TuResolutionCombobox;
class TuXnCombobox;

// What the server view asks of the controller.
class ServerViewHost {
public:
    virtual ~ServerViewHost() = default;
    // True while the start-up checks run: the tree refuses selections, the combo path waits.
    virtual bool AtCheckVer() const = 0;
    // The skin has a remember-password box (it changes the preselection rule).
    virtual bool HasRememberBox() const = 0;
    virtual void EnableActionButtons() = 0;
    virtual void ConnectServer(TServerItem *item) = 0; // the tree path (a group node passes null)
    virtual void ConnectCombo(TServerItem *item) = 0;  // the combo path
};

// The server area of the main window: fills the skin's server trees, server combo boxes,
// resolution and speed lists from the catalogue and the settings, shows the preselected server,
// and turns the player's choices into gate connections. The trees refuse selections while the
// start-up checks run.
class ServerView : public QObject {
    Q_OBJECT
public:
    static const QStringList kResolutions;
    static const QStringList kSpeeds;
    static const QString kComboPlaceholder;

    ServerView(Globals &globals, TServerInfo &root, ServerViewHost &host);

    // Takes the skin's server lists, resolution and speed boxes and wires them.
    void setControls(const SkinControls &controls);

    void FillServerView();
    void FillResolutionList();
    void FillSpeedList();
    void SelectRememberedNode();

    // A press on any tree is looked up in the skin's last tree.
    void TreeMouseDown(const QPoint &pos);
    void ServerComboboxChange(QComboBox *combo);
    void ConnectComboIndex(int index);
    void ResolutionComboboxChange(QComboBox *combo);
    void XnComboboxChange(QComboBox *combo);
    // The deferred connection once the server list has been loaded.
    void DeferredConnect();
    // Opens the resolution list, or closes it when open.
    void ToggleResolutionList();

    QTreeWidgetItem *playerNode() const { return m_playerNode; }
    const QString &IDentifyConnect() const { return m_identifyConnect; }

    static TServerItem *serverOf(const QTreeWidgetItem *node);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillTree(TuTreeView *tree);
    void fillCombo(TuServerCombobox *combo);

    Globals &m_globals;
    TServerInfo &m_root;
    ServerViewHost &m_host;
    QList<QPointer<QWidget>> m_lists; // the trees and server combo boxes in component order
    QList<QPointer<TuTreeView>> m_trees;
    QList<QPointer<TuResolutionCombobox>> m_resolutions;
    QList<QPointer<TuXnCombobox>> m_speeds;
    qsizetype m_componentCount = 0;
    QTreeWidgetItem *m_playerNode = nullptr; // belongs to the last tree filled; cleared on refill
    QString m_identifyConnect;
};

} // namespace zel
