/*
 * Moves values between the globals and two ProfileFile documents: the launcher's own settings file
 * and the game's launcher.ini. ReadSettings fills the display and network fields. When a
 * RememberedAccounts is given, it then lets a remembered server id override the stored one before
 * loading the accounts. WriteSettings writes back only the section 客户端, SaveGameIni writes the
 * keys the client reads, and the full-screen switch maps its state onto the g_sFullScreen text.
 */
#include "shell/Settings.h"

#include "core/Log.h"
#include "core/ProfileFile.h"
#include "core/StrToInt.h"
#include "core/ZelError.h"
#include "platform/Desktop.h"
#include "platform/NativePath.h"

#include <QFileInfo>

namespace zel {

namespace {

const QString kClient = QStringLiteral("客户端");
const QString kGameIni = QStringLiteral("ZelQarix\\ini\\launcher.ini");
const QString kDownloadLimit = QStringLiteral("下载限速");
const QString kProxyMode = QStringLiteral("代理方式");
const QString kProxyHost = QStringLiteral("代理地址");
const QString kProxyPort = QStringLiteral("代理端口");

// The download limit and the proxy; a value out of its range reads as the default, and so does a
// manual proxy without its address.
void ReadNetworkSettings(Globals &globals, const ProfileFile &settings)
{
    const int limit = settings.readInteger(kClient, kDownloadLimit, 0);
    // Example: a limit below zero or above kMaxDownloadLimit becomes 0, and a port of 70000
    // becomes 0.
    globals.g_nDownloadLimit = limit >= 0 && limit <= kMaxDownloadLimit ? limit : 0;
    const int port = settings.readInteger(kClient, kProxyPort, 0);
    globals.g_nProxyPort = port >= 0 && port <= 65535 ? port : 0;
    globals.g_sProxyHost = settings.readString(kClient, kProxyHost);
    const int mode = settings.readInteger(kClient, kProxyMode, 0);
    // A mode outside System..Socks5 falls back to System, and so does a manual mode whose host is
    // empty or whose port ended at 0, including a port clamped to 0 above.
    globals.g_nProxyMode = mode >= int(ProxyMode::System) && mode <= int(ProxyMode::Socks5)
                               ? ProxyMode(mode)
                               : ProxyMode::System;
    if (IsManualProxy(globals.g_nProxyMode) && (globals.g_sProxyHost.isEmpty() || globals.g_nProxyPort == 0))
        globals.g_nProxyMode = ProxyMode::System;
}

} // namespace

QString SettingsFileName(const QString &appTitle)
{
    // Example: title "Zel" gives the temporary folder followed by \Zel.ini.
    return TempDirectory() + u'\\' + appTitle + QStringLiteral(".ini");
}

QString GameIniFileName(const Globals &globals)
{
    const QString beside = globals.sLauncherDir + kGameIni;
    if (QFileInfo::exists(ToNativePath(beside)))
        return beside;
    return globals.g_sFenPath + kGameIni;
}

void ReadSettings(Globals &globals, RememberedAccounts *accounts, const QString &path)
{
    const ProfileFile settings(path);
    // A missing file changes no global, not even to the defaults below, and the accounts are not
    // loaded.
    if (!settings.existed()) {
        WriteLog(QStringLiteral("读取配置文件失败 %1").arg(path));
        return;
    }
    WriteLog(QStringLiteral("读取配置文件成功 %1").arg(path));
    // Upper-cased so that the exact comparison with "YES" in FullScreenSwitchInitialState matches
    // any spelling in the file.
    globals.g_sFullScreen =
        settings.readString(QStringLiteral("Config"), QStringLiteral("FullScreen"), QStringLiteral("NO"))
            .toUpper();
    globals.g_sDefaultAccount = settings.readString(kClient, QStringLiteral("默认账号"));
    globals.g_nServerId = settings.readInteger(kClient, QStringLiteral("默认服务器"), 0);
    // Missing keys take these defaults: server 0, resolution 8, and both switches on.
    globals.g_nResolution = settings.readInteger(kClient, QStringLiteral("分辨率"), 8);
    globals.g_bFullScreen = settings.readBool(kClient, QStringLiteral("窗口化"), true);
    globals.g_bVBlank = settings.readBool(kClient, QStringLiteral("垂直同步"), true);
    ReadNetworkSettings(globals, settings);

    if (accounts == nullptr)
        return;
    try {
        if (!accounts->GetRememberedServerId().isEmpty()) {
            const QString remembered = accounts->GetRememberedServerId();
            const auto id = StrToInt(remembered);
            if (!id) {
                // Ends the read like a failed conversion: the accounts list stays as it was.
                WriteLog(QStringLiteral("remembered server id '%1' is not a number").arg(remembered));
                return;
            }
            // A remembered id replaces the file's default server; an empty one keeps it.
            globals.g_nServerId = *id;
        }
    } catch (const ZelError &e) {
        // A remembered-accounts document beyond repair ends the read the same way.
        WriteLog(e.message());
        return;
    }
    // Reached only when the remembered id was empty or a number.
    accounts->LoadRememberedAccounts();
}

bool WriteSettings(const Globals &globals, const QString &path)
{
    WriteLog(QStringLiteral("保存配置文件 %1").arg(path));
    ProfileFile settings(path);
    settings.writeString(kClient, QStringLiteral("默认账号"), globals.g_sDefaultAccount);
    settings.writeInteger(kClient, QStringLiteral("默认服务器"), globals.g_nServerId);
    settings.writeInteger(kClient, QStringLiteral("分辨率"), globals.g_nResolution);
    settings.writeBool(kClient, QStringLiteral("窗口化"), globals.g_bFullScreen);
    settings.writeBool(kClient, QStringLiteral("垂直同步"), globals.g_bVBlank);
    settings.writeInteger(kClient, kDownloadLimit, globals.g_nDownloadLimit);
    // The proxy mode is stored as its integer, which ReadNetworkSettings range-checks when reading
    // it back.
    settings.writeInteger(kClient, kProxyMode, int(globals.g_nProxyMode));
    settings.writeString(kClient, kProxyHost, globals.g_sProxyHost);
    settings.writeInteger(kClient, kProxyPort, globals.g_nProxyPort);
    return settings.save();
}

bool SaveGameIni(const Globals &globals)
{
    // The file is chosen afresh on each call, so it goes beside the launcher whenever one exists
    // there.
    ProfileFile ini(GameIniFileName(globals));
    ini.writeString(QStringLiteral("Config"), QStringLiteral("FullScreen"), globals.g_sFullScreen);
    ini.writeString(QStringLiteral("playerRecord"), QStringLiteral("Resolution"), globals.g_sResolution);
    ini.writeString(QStringLiteral("playerRecord"), QStringLiteral("gSrvid"),
                    globals.g_LinkServerNode.gSrvid);
    ini.writeInteger(QStringLiteral("playerRecord"), QStringLiteral("SelectComIfo"),
                     globals.g_LinkServerNode.comBoxInfo);
    return ini.save();
}

bool FullScreenSwitchInitialState(const Globals &globals)
{
    // Any text other than exactly "YES", including an empty one, starts the switch on.
    return globals.g_sFullScreen != u"YES";
}

void FullScreenSwitchChanged(Globals &globals, bool on)
{
    globals.g_sFullScreen = on ? QStringLiteral("No") : QStringLiteral("Yes");
}

} // namespace zel
