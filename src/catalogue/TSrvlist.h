#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

namespace zel {

// Addresses allowed onto whitelisted (state 5) and maintenance servers. Filled while server
// lists load (on the download worker), read by the gate connection; it only grows.
class ServerWhitelist {
public:
    void append(const QString &entry);
    bool contains(const QString &ip) const; // without regard to letter case
    QStringList entries() const;

private:
    mutable QMutex m_mutex;
    QStringList m_entries;
};

struct TServerItem_JSON {
    QString Color;
    QString Host;
    QString Srvid;
    QString Srvname;
    QString Port;
    QString ResHost;
    QString ResPort;
    QString beta;
    QString State;
    QString urlsuffix;
    qint32 mainsrvid = 0;
    qint32 Tag = 0;
    bool Connected = false;
    QString HomePage;
};

struct TServerGroupItem {
    QString Name;
    qint32 Tag = 0;
    qint32 Hide = 0;
    QList<TServerItem_JSON> serverData;
    qsizetype Count() const { return serverData.size(); }
};

// The server list document: zones and their servers plus the resource addresses for the game.
class TSrvlist {
public:
    // The player's public address, asked for when a whitelisted server is met.
    using PublicIp = std::function<QString()>;

    // Replaces groups and servers with those of the document. Text that is not JSON leaves the
    // object empty; a document without "serverGroup" or "serverData", or with a "whitelist" that
    // is not an array, throws ZelError after the groups read so far were stored.
    void InitServerLst(const QString &gameList, ServerWhitelist &whitelist, const PublicIp &publicIp,
                       const QString &resourceHost);
    void Clear() { FGroup.clear(); }
    qsizetype Count() const { return FGroup.size(); }
    const TServerGroupItem *GetItem(qsizetype index) const
    {
        return index >= 0 && index < FGroup.size() ? &FGroup[index] : nullptr;
    }

    QString FresURL, FsceneURL, FgmResURL, FresVer, Frefer, FsrvRoot;
    QString FgmPcResURL, FgmResVerWin, FresURL_win, FresVerPc;
    QList<TServerGroupItem> FGroup;
    qint32 hideCopyright = 0;
};

} // namespace zel
