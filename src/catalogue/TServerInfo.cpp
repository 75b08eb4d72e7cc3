/*
 * Holds the catalogue root. Clear resets the lists, addresses and display options to their
 * defaults. LoadModInfoFromJSONString records the document's MD5 and copies the mod document's
 * addresses. LoadServerListFromJSONString parses the server list into groups through Srvlist, then
 * appends every group's servers to ServerList with their numeric fields converted.
 */
#include "catalogue/TServerInfo.h"

#include "catalogue/JsonValues.h"
#include "core/Digest.h"
#include "core/Log.h"

namespace zel {

QString TServerItem::StateText() const
{
    // Only states 1 to 4 get a suffix. Any other value, including -1 from an unreadable state,
    // gives empty text.
    switch (State) {
    case 1:
        return QStringLiteral("-新服");
    case 2:
        return QStringLiteral("-畅通");
    case 3:
        return QStringLiteral("-爆满");
    case 4:
        return QStringLiteral("-维护");
    default:
        return {};
    }
}

TServerInfo::TServerInfo(const Deployment &deployment) : ResourceHost(deployment.resourceHost) {}

void TServerInfo::Clear()
{
    UpdateItems.Clear();
    ServerList.Clear();
    LoginURL.clear();
    PayURL.clear();
    HomeURL.clear();
    ContactURL.clear();
    MiniPwd.clear();
    MiniURL.clear();
    ClassicsUI = true;
    FullScreen = false;
    VBlank = true;
    Do3D = true;
    DisplaySize = ds1024;
    EnabledMini = false;
    AssistantKind = 0;
}

void TServerInfo::SetResFolder(const QString &folder)
{
    // An empty folder falls back to the default resource folder.
    m_resFolder = folder.isEmpty() ? QStringLiteral("ZelResource\\") : folder;
}

qsizetype TServerInfo::countOf(quint8 type) const
{
    return std::count_if(UpdateItems.items().begin(), UpdateItems.items().end(),
                         [type](const TUpdateItem &i) { return i.DownType == type; });
}

void TServerInfo::LoadModInfoFromJSONString(const QString &source)
{
    // The MD5 is taken before parsing, so it changes even for text that fails to parse.
    FModInfoMd5 = MD5OfText(source);
    WriteLog(QStringLiteral("ModInfo %1").arg(source));
    Modinfo.InitModinfo(source);
    // These copies run only when InitModinfo returns normally. A throw leaves the previous
    // addresses in place.
    LoginURL = Modinfo.NoticeUrl();
    PayURL = Modinfo.HomeUrl();
    HomeURL = Modinfo.HomeUrl();
    ContactURL = Modinfo.HelpUrl();
    FirstZip = Modinfo.resUrl_pcZip();
}

void TServerInfo::LoadServerListFromJSONString(const QString &source, const TSrvlist::PublicIp &publicIp)
{
    WriteLog(QStringLiteral("LoadServerListFromString Begin"));
    FSrvLstMd5 = MD5OfText(source);
    WriteLog(QStringLiteral("SrvLstMd5 %1").arg(FSrvLstMd5));
    Srvlist.InitServerLst(source, Whitelist, publicIp, ResourceHost);
    WriteLog(QStringLiteral("LoadServerListFromString For Begin  %1").arg(Srvlist.Count()));
    // ServerList is appended to, not cleared. In ModInfoReceived, Clear runs before the list is
    // loaded.
    for (qsizetype i = 0; i < Srvlist.Count(); ++i) {
        const TServerGroupItem &group = *Srvlist.GetItem(i);
        WriteLog(QStringLiteral(" %1-%2").arg(i).arg(group.Count()));
        for (const TServerItem_JSON &s : group.serverData) {
            TServerItem &item = ServerList.Add();
            item.GroupName = group.Name;
            item.DisplayName = s.Srvname;
            item.Host = s.Host;
            // The text fields are converted by the decimal rule, e.g. " 7000 " gives 7000. An
            // unreadable port or state becomes -1, and an unreadable resource port becomes 0.
            item.Port = DecimalInt(s.Port).value_or(-1);
            item.Srvid = s.Srvid;
            item.State = DecimalInt(s.State).value_or(-1);
            item.ResHost = s.ResHost;
            item.ResPort = DecimalInt(s.ResPort).value_or(0);
            item.ImageIndex = 1;
        }
    }
    WriteLog(QStringLiteral("LoadServerListFromString For End"));
    WriteLog(QStringLiteral("LoadServerListFromString End"));
}

} // namespace zel
