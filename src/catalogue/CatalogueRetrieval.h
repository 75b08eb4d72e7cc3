#pragma once

#include "catalogue/TServerInfo.h"
#include "core/Globals.h"
#include "core/MessageType.h"

#include <QObject>

namespace zel {

// What the retrieval asks of the controller and its window.
class CatalogueHost {
public:
    virtual ~CatalogueHost() = default;
    virtual void Print(TMessageType type, const QString &message) = 0;
    // The data file's record, read afresh with the quiet reader.
    virtual TExeInfo ReadRecord() = 0;
    // Creates the process's account API client for the game.
    virtual void CreateGameSdk(int appid, const QString &appKey, int gameId, int promoter) = 0;
    virtual QString PublicIp() = 0;
    virtual void ReadSettings() = 0;
    virtual void FillView() = 0;
    virtual void ArmConnectTimer() = 0;
};

struct CatalogueBounds {
    int modInfoStallMs = 30000;    // no progress for this long ends a mod document request
    int serverListStallMs = 30000; // likewise for the server list
};

// Finds the game's servers at start-up: the mod information from the first of three addresses
// that answers, then the server list on a worker thread, loaded and shown on the main thread.
class CatalogueRetrieval : public QObject {
    Q_OBJECT
public:
    CatalogueRetrieval(TServerInfo &root, Globals &globals, CatalogueHost &host,
                       CatalogueBounds bounds = CatalogueBounds());
    ~CatalogueRetrieval() override;

    bool CheckServerInfo();
    bool FetchModInfo(const QString &address);
    // Throws ZelError when the document cannot be loaded.
    void ModInfoReceived(const QByteArray &body);
    void DownLoadSrvList(const QString &url);
    // Throws ZelError when the server list cannot be loaded.
    void LoadServerListText(const QString &text);

Q_SIGNALS:
    // The server list worker's work is done on the main thread, successfully or not.
    void serverListFinished(bool loaded);

private:
    void localTestMode();
    void serverListArrived(bool ok, const QString &text, const QString &error);

    TServerInfo &m_root;
    Globals &m_globals;
    CatalogueHost &m_host;
    CatalogueBounds m_bounds;
};

} // namespace zel
