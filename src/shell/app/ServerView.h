#pragma once

#include "catalogue/TServerInfo.h"
#include "core/Globals.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QTreeWidgetItem;
class QComboBox;

namespace zel {

class TuTreeView;
class TuServerCombobox;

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

// Fills the skin's server tree, server combo boxes, resolution and speed lists from the
// catalogue and the settings, picks the server to preselect, and turns the player's choices
// into gate connections.
class ServerView : public QObject {
    Q_OBJECT
public:
    static const QStringList kResolutions;
    static const QStringList kSpeeds;
    static const QString kComboPlaceholder;

    ServerView(Globals &globals, TServerInfo &root, ServerViewHost &host);

    // The main window's controls in component order; the view only keeps guarded pointers.
    void setComponents(const QList<QWidget *> &components);

    void FillServerView();
    void FillResolutionList();
    void FillSpeedList();
    void SelectRememberedNode();

    void TreeMouseDown(TuTreeView *tree, const QPoint &pos);
    void ServerComboboxChange(QComboBox *combo);
    void ConnectComboIndex(int index);
    void ResolutionComboboxChange(QComboBox *combo);
    void XnComboboxChange(QComboBox *combo);
    // The deferred connection once the server list has been loaded.
    void DeferredConnect();

    QTreeWidgetItem *playerNode() const { return m_playerNode; }
    const QString &IDentifyConnect() const { return m_identifyConnect; }

    static TServerItem *serverOf(const QTreeWidgetItem *node);

private:
    template <typename T> QList<T *> controls() const;
    void fillTree(TuTreeView *tree);
    void fillCombo(TuServerCombobox *combo);

    Globals &m_globals;
    TServerInfo &m_root;
    ServerViewHost &m_host;
    QList<QPointer<QWidget>> m_components;
    QTreeWidgetItem *m_playerNode = nullptr; // belongs to the last tree filled; cleared on refill
    QString m_identifyConnect;
};

} // namespace zel
