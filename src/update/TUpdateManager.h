#pragma once

#include "update/TUpdateTool.h"

namespace zel {

// Runs the download tools over the catalogue's items of one download type and forwards their
// messages and progress.
class TUpdateManager {
public:
    using TPrintEvent = TUpdateTool::TPrintEvent;
    using TProgressEvent = TUpdateTool::TProgressEvent;
    using TUpdateItemEvent = std::function<void(const TUpdateItem &, qint64 allSize)>;
    using TNotifyEvent = std::function<void()>;

    TUpdateManager(TServerInfo &serverInfo, const ToolServices &services);

    // Every enabled item of the type, in catalogue order. A failing item does not stop the pass;
    // errors of the file begin and end events do.
    void DownloadBy(TutDownType downType);

    QString HomePath;
    QString RARDLLFile;
    TPrintEvent OnPrint;
    TProgressEvent OnProgress;
    TUpdateItemEvent OnBeginUpdateItem;
    TUpdateItemEvent OnEndUpdateItem;
    TNotifyEvent OnFileBegin;
    TNotifyEvent OnFileEnd;
    // An item whose file is current once its turn is over (it was, or it was installed).
    std::function<void(const TUpdateItem &)> OnItemCurrent;

private:
    TServerInfo &FServerInfo;
    ToolServices m_services;
    TUpdateTool *FActiveItem = nullptr;
};

} // namespace zel
