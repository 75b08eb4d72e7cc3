/*
 * Runs one download pass per call: it builds a TUpdateManager for the pass's download type, routes
 * the manager's callbacks to the host's bars and status line (and, when a catalogue is given, to
 * its seen list), then downloads. The system pass sets g_bFilesReady only when the catalogue
 * counts no background item; the background pass sets it whenever it ends without an exception. A
 * std::exception ends a pass with an error line and leaves g_bFilesReady as it was.
 */
#include "update/UpdatePasses.h"

#include "update/TUpdateManager.h"
#include "update/UpdateCatalogue.h"

namespace zel {

UpdatePasses::UpdatePasses(UpdateHost &host, TServerInfo &serverInfo, Globals &globals,
                           const ToolServices &services, UpdateCatalogue *seen)
    : m_host(host), m_serverInfo(serverInfo), m_globals(globals), m_services(services), m_seen(seen)
{}

void UpdatePasses::RegisterOnDemand(TFileDownManager &registry) const
{
    for (const TUpdateItem &item : m_serverInfo.UpdateItems.items())
        if (item.Enable && item.DownType == dtDownIfNeed)
            registry.AddFile(item.FileName, item.Url, item.DownKind, item.Zip, false, item.Path);
}

void UpdatePasses::UpdateSysFiles()
{
    // lastPass is true only with zero background items, because otherwise UpdateBgFiles still has
    // to run before the files count as ready.
    pass(dtSystem, m_serverInfo.SysFileCount(), QStringLiteral("关键更新完成,请进入游戏"),
         m_serverInfo.BgFileCount() == 0);
}

void UpdatePasses::UpdateBgFiles()
{
    pass(dtBackground, m_serverInfo.BgFileCount(), QStringLiteral("所有后台文件更新完成..."), true);
}

void UpdatePasses::pass(TutDownType type, qint64 count, const QString &done, bool lastPass)
{
    TUpdateManager manager(m_serverInfo, m_services);
    manager.HomePath = m_globals.uHomePath;
    // The overall bars are reset to this pass's item count before any item begins.
    m_host.ResetAllProgress(count);
    manager.RARDLLFile = RARDLLFile;
    manager.OnFileBegin = [this] { m_host.OnFileBegin(); };
    manager.OnFileEnd = [this] { m_host.OnFileEnd(); };
    manager.OnProgress = [this](const TUpdateItem &, qint64 all, qint64 position) {
        m_host.OnProgress(all, position);
    };
    manager.OnBeginUpdateItem = [this](const TUpdateItem &, qint64 all) { m_host.OnBeginUpdateItem(all); };
    manager.OnEndUpdateItem = [this](const TUpdateItem &, qint64) { m_host.OnEndUpdateItem(); };
    manager.OnPrint = [this](const TUpdateItem &item, const QString &text) { m_host.PrintEx(item, text); };
    // Without a catalogue, items that become current are not recorded.
    if (m_seen)
        manager.OnItemCurrent = [this](const TUpdateItem &item) { m_seen->ItemCurrent(item.Code); };
    try {
        manager.DownloadBy(type);
        m_host.Print(mtNormal, done);
        if (lastPass)
            m_globals.g_bFilesReady = true;
    } catch (const std::exception &) {
        // Only std::exception is caught here, and the done message is then skipped.
        m_host.Print(mtError, QStringLiteral("更新异常..."));
    }
}

} // namespace zel
