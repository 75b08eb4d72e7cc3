#pragma once

#include "catalogue/TModinfo.h"
#include "catalogue/TSrvlist.h"
#include "core/Deployment.h"

#include <QString>

#include <deque>

namespace zel {

// The parts of the collection items the launcher uses (no tree or list view is attached).
struct TuCollectionItem {
    QString Name;
    int ImageIndex = 8;
    bool Enable = true;
};

struct TServerItem : TuCollectionItem {
    TServerItem() { ImageIndex = -1; }
    int Port = 0;
    QString Host;
    int ResPort = 0;
    QString ResHost;
    QString ServerName;
    QString GroupName;
    QByteArray Key;
    QString DisplayName;
    bool Active = true;
    QString Srvid;
    int State = 0;
    QString IP;

    // "-新服", "-畅通", "-爆满", "-维护" for states 1 to 4; empty otherwise.
    QString StateText() const;
};

enum TupDownKind : quint8 { dkHttp = 0, dkBAIDUNetDisk = 1, dt360NetDisk = 2, dkFtp = 3, dkAlbum = 4 };
enum TutDownType : quint8 { dtSystem = 0, dtBackground = 1, dtDownIfNeed = 2 };
enum TDisplaySize : quint8 { dsNormal = 0, ds1024 = 1, ds800 = 2 };

struct TUpdateItem : TuCollectionItem {
    QString Url;
    QString Code;
    bool Zip = false;
    QString FileName;
    QString Path;
    TupDownKind DownKind = dkHttp;
    quint8 DownType = dtSystem;
};

// Items live at a fixed address from Add to Clear: the server view and the gate keep pointers.
template <typename Item> class TuCollection {
public:
    Item &Add() { return m_items.emplace_back(); }
    Item *GetItem(qsizetype index)
    {
        return index >= 0 && index < Count() ? &m_items[std::size_t(index)] : nullptr;
    }
    const Item *GetItem(qsizetype index) const
    {
        return index >= 0 && index < Count() ? &m_items[std::size_t(index)] : nullptr;
    }
    qsizetype Count() const { return qsizetype(m_items.size()); }
    void Clear() { m_items.clear(); }
    const std::deque<Item> &items() const { return m_items; }

private:
    std::deque<Item> m_items;
};

using TServerList = TuCollection<TServerItem>;
using TUpdateItems = TuCollection<TUpdateItem>;

// Everything the launcher knows about the game it serves: mod information, server list,
// servers offered to the player, update files and the update descriptors.
class TServerInfo {
public:
    explicit TServerInfo(const Deployment &deployment = Deployment::Defaults());

    // Empties the servers and update files and resets the pages and display options; the mod
    // information, the parsed server list and the update descriptors stay.
    void Clear();

    // Throws ZelError when the mod document lacks "modData".
    void LoadModInfoFromJSONString(const QString &source);
    // Appends the document's servers; throws ZelError where the server list parser does.
    void LoadServerListFromJSONString(const QString &source, const TSrvlist::PublicIp &publicIp);

    QString ResFolder() const { return m_resFolder; }
    void SetResFolder(const QString &folder);

    qsizetype FileCount() const { return UpdateItems.Count(); }
    qsizetype SysFileCount() const { return countOf(dtSystem); }
    qsizetype BgFileCount() const { return countOf(dtBackground); }
    qsizetype DownIfNeedFileCount() const { return countOf(dtDownIfNeed); }

    TUpdateItems UpdateItems;
    QString LoginURL, PayURL, HomeURL, ContactURL;
    TServerList ServerList;
    QString MiniURL;
    bool ClassicsUI = true;
    bool FullScreen = false;
    bool VBlank = true;
    bool Do3D = true;
    TDisplaySize DisplaySize = ds1024;
    QString MiniPwd;
    bool EnabledMini = false;
    bool LoginVerZip = false;
    QString LoginVerMD5;
    TupDownKind LoginVerKind = dkHttp;
    QString LoginVerURL;
    QString LoginVerFile;
    bool DatVerZip = false;
    QString DatVerMD5;
    TupDownKind DatVerKind = dkHttp;
    QString DatVerURL;
    QString DatVerFile;
    quint8 ClientType = 0;
    bool AutoClientType = true;
    quint8 MaxClient = 3;
    quint8 AssistantKind = 0;
    bool CreateShortCut = true;
    QString ClientFileName = QStringLiteral("岚舟纪元.exe");
    bool IDLetterNum = false, IDFirstLetter = false, IDShowName = true, IDNameReq = false, IDShowBirth = true,
         IDBirthReq = false, IDQSReq = false, IDShowQS = true, IDQQReq = false, IDMailReq = false,
         IDShowMobile = true, IDMobileReq = false, IDShowID = true, IDShowQQ = true, IDIDReq = false,
         IDShowMail = true;
    QString SrvListurl;
    TModinfo Modinfo;
    TSrvlist Srvlist;
    QString FModInfoMd5;
    QString FSrvLstMd5;
    QString FirstZip;
    QString FirstVer;
    QString FPathUrl;
    QStringList Mirrors; // the update catalogue's: bases of other servers with the same files
    QString FRC_Zip;

    // Process-wide list of allowed addresses, shared with the gate connection.
    ServerWhitelist Whitelist;
    // The publisher's resource server every server entry is given.
    QString ResourceHost;

private:
    qsizetype countOf(quint8 type) const;
    QString m_resFolder;
};

} // namespace zel
