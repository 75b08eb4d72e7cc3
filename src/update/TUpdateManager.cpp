/*
 * Walks the catalogue's update items in order. For each enabled item of the requested download
 * type, it builds the tool for the item's kind, gives it the home and resource folders, and runs
 * the tool's whole download. The tool's print events are passed on as they come. Its progress and
 * begin/end events are reported with the item and size of the tool held in FActiveItem, which is
 * set only while Download runs.
 */
#include "update/TUpdateManager.h"

#include "core/Log.h"
#include "core/ZelError.h"

namespace zel {

namespace {

QString withBackslash(const QString &folder)
{
    // Adds a backslash unless the folder is empty or already ends in either separator: "C:\Game"
    // becomes "C:\Game\", while "C:/Game/" and "" stay as they are.
    return folder.isEmpty() || folder.endsWith(u'\\') || folder.endsWith(u'/') ? folder : folder + u'\\';
}

} // namespace

TUpdateManager::TUpdateManager(TServerInfo &serverInfo, const ToolServices &services)
    : FServerInfo(serverInfo), m_services(services)
{}

void TUpdateManager::DownloadBy(TutDownType downType)
{
    const qsizetype count = FServerInfo.UpdateItems.Count();
    for (qsizetype i = 0; i < count; ++i) {
        TUpdateItem &item = *FServerInfo.UpdateItems.GetItem(i);
        if (!item.Enable || item.DownType != downType)
            continue;
        if (OnFileBegin)
            OnFileBegin();
        try {
            const std::unique_ptr<TUpdateTool> tool = TUpdateTool::CreateTool(item, m_services);
            if (!tool)
                throw ZelError(QStringLiteral("no download tool for kind %1").arg(int(item.DownKind)));
            tool->HomePath = withBackslash(HomePath);
            tool->ResourcePath = withBackslash(FServerInfo.ResFolder());
            tool->RARDLLFile = RARDLLFile;
            tool->OnPrint = [this](const TUpdateItem &it, const QString &text) {
                if (OnPrint)
                    OnPrint(it, text);
            };
            tool->OnProgress = [this](const TUpdateItem &, qint64 all, qint64 position) {
                // The item the tool passes is ignored here; the active tool's own item is reported
                // instead.
                if (OnProgress)
                    OnProgress(FActiveItem->item(), all, position);
            };
            tool->OnBegin = [this](const TUpdateItem &it) {
                if (OnBeginUpdateItem)
                    OnBeginUpdateItem(it, FActiveItem->Size());
            };
            tool->OnEnd = [this](const TUpdateItem &it) {
                if (OnEndUpdateItem)
                    OnEndUpdateItem(it, FActiveItem->Size());
            };
            FActiveItem = tool.get();
            const bool current = tool->Download();
            // Cleared on both paths, because the tool is destroyed when the try block ends.
            FActiveItem = nullptr;
            if (current && OnItemCurrent)
                OnItemCurrent(item);
        } catch (const std::exception &e) {
            FActiveItem = nullptr;
            WriteLog(QStringLiteral("update item %1: %2").arg(item.FileName, QString::fromUtf8(e.what())));
        }
        if (OnFileEnd)
            OnFileEnd();
    }
}

} // namespace zel
