#pragma once

#include "core/TExeInfo.h"

#include <QString>

namespace zel {

// How the launcher's connections reach the network. The values are those of the settings file.
enum class ProxyMode : int {
    System = 0, // the system's proxy configuration
    None = 1,   // direct connections
    Http = 2,   // the HTTP proxy g_sProxyHost:g_nProxyPort
    Socks5 = 3, // the SOCKS5 proxy g_sProxyHost:g_nProxyPort
};

inline bool IsManualProxy(ProxyMode mode)
{
    return mode == ProxyMode::Http || mode == ProxyMode::Socks5;
}

// The highest download limit a player can set, in KB/s.
inline constexpr int kMaxDownloadLimit = 1048576;

// The remembered server choice (the tree node of the choice arrives with the server view).
struct TLinkServerNode {
    QString ResolutionRatio;
    int comBoxInfo = 0;
    QString gSrvid;
};

// The launcher's process-wide values, one object owned by the application and handed to the
// code that reads them. Names and initial values are those every part of the launcher uses.
struct Globals {
    // The data file's configuration record and what the entry derives from it.
    TExeInfo g_ExeInfo;
    QString g_sAppTitle;
    QString g_sMutexName;
    TLinkServerNode g_LinkServerNode;

    // Local settings.
    QString g_sFullScreen = QStringLiteral("YES");
    QString g_sDefaultAccount;
    int g_nServerId = 0;
    int g_nResolution = 8;
    QString g_sResolution;
    int g_nXnTask = 0; // the chosen download speed
    bool g_bFullScreen = false;
    bool g_bVBlank = true;
    int g_nDownloadLimit = 0; // KB/s shared by all downloads; 0: no limit
    ProxyMode g_nProxyMode = ProxyMode::System;
    QString g_sProxyHost;
    int g_nProxyPort = 0;

    // Game settings, for the run only.
    bool g_bDo3D = true;
    int g_nWindowWidth = 1024;
    int g_nWindowHeight = 768;
    bool g_bNoClassicUI = false;

    // Directories, with a trailing separator. sLauncherDir is where the running executable lies.
    QString g_sFenPath;
    QString uHomePath;
    QString sLauncherDir;
    bool g_bFilesReady = false;

    // The chosen server.
    QString g_sServerName;
    QString g_sServerIP;
    int g_nServerPort = 0;
    QString g_sResHost;
    int g_nResPort = 0;
    QString g_sEnvSrvName;
    QByteArray g_sServerKey;

    // The login state.
    QString g_sUserName;
    QString g_sUserId;
    QString g_sToken;
};

} // namespace zel
