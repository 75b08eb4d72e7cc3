#pragma once

#include "catalogue/TServerInfo.h"
#include "core/Globals.h"
#include "update/TFileDownManager.h"
#include "update/TUpdateTool.h"
#include "update/UpdateHost.h"

namespace zel {

class UpdateCatalogue;

// The start-up passes over the catalogue's game files: the system items, then the background
// items, progress on the host's bars and status line; g_bFilesReady once no pass is left.
class UpdatePasses {
public:
    // seen, when given, records every item whose file is current, so it is not offered again.
    UpdatePasses(UpdateHost &host, TServerInfo &serverInfo, Globals &globals, const ToolServices &services,
                 UpdateCatalogue *seen = nullptr);

    // Enters every enabled on-demand item in the registry, in catalogue order.
    void RegisterOnDemand(TFileDownManager &registry) const;
    void UpdateSysFiles();
    void UpdateBgFiles();

    QString RARDLLFile;

private:
    void pass(TutDownType type, qint64 count, const QString &done, bool lastPass);

    UpdateHost &m_host;
    TServerInfo &m_serverInfo;
    Globals &m_globals;
    ToolServices m_services;
    UpdateCatalogue *m_seen;
};

} // namespace zel
