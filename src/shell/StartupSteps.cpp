/*
 * Finds or creates the game directory and keeps copies of the launcher there. LocateGameDirectory
 * runs the steps in order. findGameDirectory settles g_sFenPath: the launcher's folder when it is
 * a client folder, else the registry path for the appid, else a new folder beside the launcher.
 * installCopy copies in the launcher, its data file and runtime files when its copy is missing or
 * not current. copyToParent places a copy one folder up, and findGameClient restores
 * ZelQarix\GameClient.exe from a matching exe.
 */
#include "shell/StartupSteps.h"

#include "core/Log.h"
#include "platform/Desktop.h"
#include "platform/NativePath.h"
#include "platform/VersionInfo.h"
#include "shell/Helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>

namespace zel {

namespace {

const QString kLauncherDescription = QStringLiteral("游戏登陆器");
const QString kClientDescription = QStringLiteral("Zel Qarix");

QString withSeparator(const QString &dir)
{
    if (dir.endsWith(u'/') || dir.endsWith(u'\\'))
        return dir;
    return dir + QDir::separator();
}

bool isDirectory(const QString &path)
{
    // An empty text would name the working folder.
    return !path.isEmpty() && QFileInfo(ToNativePath(path)).isDir();
}

bool sameFolder(const QString &a, const QString &b)
{
    // Compared as text after cleaning, with no case folding and no following of links, so two
    // spellings of one folder can count as different.
    return QDir::cleanPath(ToNativePath(a)) == QDir::cleanPath(ToNativePath(b));
}

// Copies through a temporary beside the target, so a failed copy never leaves half a file
// under the target's name. A failure is left for the next start.
void copyOver(const QString &source, const QString &target)
{
    const QString from = ToNativePath(source);
    const QString to = ToNativePath(target);
    const QFileInfo fromInfo(from);
    const QFileInfo toInfo(to);
    // Nothing happens when the source is not a file or when the target already is that same file,
    // which would otherwise be copied onto itself.
    if (!fromInfo.isFile() || (toInfo.exists() && fromInfo.canonicalFilePath() == toInfo.canonicalFilePath()))
        return;
    const QString temporary = to + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128);
    if (!QFile::copy(from, temporary))
        return;
    // If the rename fails, the temporary is removed and the target keeps its old contents.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(to).constData()) != 0)
        QFile::remove(temporary);
}

// The files the launcher needs beside it (its DLLs on Windows), from its folder into another;
// those already there are replaced only with overwrite.
void copyRuntime(const QString &fromFolder, const QString &toFolder, bool overwrite)
{
    const QString from = ToNativePath(fromFolder);
    const QString to = ToNativePath(toFolder);
    for (const QString &file : LauncherRuntimeFiles(from)) {
        const QString target = QDir(to).filePath(file);
        if (!overwrite && QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        copyOver(QDir(from).filePath(file), target);
    }
}

} // namespace

StartupSteps::StartupSteps(Globals &globals, const QString &exePath, const QString &dataFilePath)
    : m_globals(globals), m_exePath(exePath), m_dataFilePath(dataFilePath)
{
    const QFileInfo exe(ToNativePath(exePath));
    // Paths are Windows text from here on: on Windows with backslashes throughout, as the
    // registry value and the shortcut keep them.
    m_dir = withSeparator(QDir::toNativeSeparators(exe.absolutePath()));
    m_fileName = exe.fileName();
}

QString StartupSteps::RegistryKey()
{
    return QStringLiteral("\\SOFTWARE\\QarixClient\\ExePath");
}

QString StartupSteps::RegistryName(int appid)
{
    // Example: appid 7 gives the value name Path7, so each appid keeps its own game directory
    // under the one key.
    return QStringLiteral("Path") + QString::number(appid);
}

void StartupSteps::LocateGameDirectory()
{
    findGameDirectory();
    if (!m_insideGameClient)
        installCopy();
    copyToParent();
    m_globals.uHomePath = m_globals.g_sFenPath;
    findGameClient();
}

void StartupSteps::findGameDirectory()
{
    m_insideGameClient = IsGameClientDir(m_dir);
    if (m_insideGameClient) {
        m_globals.g_sFenPath = m_dir;
        WriteLog(QStringLiteral("当前路径是游戏客户端 当前文件名(%1) 当前路径(%2)").arg(m_fileName, m_dir));
        return;
    }
    WriteLog(QStringLiteral("当前路径不是游戏客户端 当前文件名(%1) 当前路径(%2)").arg(m_fileName, m_dir));
    const QString name = RegistryName(m_globals.g_ExeInfo.appid);
    // A failed read can leave g_sFenPath empty or unchanged; either way the directory test below
    // decides whether it is used.
    if (ReadRegValue(1, RegistryKey(), name, m_globals.g_sFenPath))
        m_globals.g_sFenPath = withSeparator(m_globals.g_sFenPath);
    if (isDirectory(m_globals.g_sFenPath))
        return;
    WriteLog(QStringLiteral("目录不存在 %1").arg(m_globals.g_sFenPath));
    m_globals.g_sFenPath =
        withSeparator(m_dir + QStringLiteral("QarixClient") + QString::number(m_globals.g_ExeInfo.appid));
    QDir().mkpath(ToNativePath(m_globals.g_sFenPath));
    WriteLog(QStringLiteral("创建目录 %1").arg(m_globals.g_sFenPath));
    WriteRegValue(1, RegistryKey(), name, m_globals.g_sFenPath);
}

void StartupSteps::installCopy()
{
    const QString ownVersion = GetFileVersionText(m_exePath);
    WriteLog(QStringLiteral("当前登陆器版本信息 %1").arg(ownVersion));
    const QString appName = m_globals.g_ExeInfo.sAppName;
    const QString copy = m_globals.g_sFenPath + appName + QStringLiteral(".exe");
    if (QFileInfo::exists(ToNativePath(copy))) {
        const QString description = GetFileDescription(copy);
        const QString version = GetFileVersionText(copy);
        const int result = CompareVersion(ownVersion, version);
        WriteLog(QStringLiteral("登陆器文件信息 %1 %2 %3").arg(description, version).arg(result));
        // The installed copy is kept when it is a launcher that is not older than this one. That
        // means a result of 0 or -1, and also -2 when the part counts differ, as with 1.0 against
        // 1.0.0.1.
        if (description == kLauncherDescription && result != 1) {
            WriteLog(QStringLiteral("无需更新登陆器文件"));
            // Only the runtime files missing there are added.
            copyRuntime(m_dir, m_globals.g_sFenPath, false);
            return;
        }
        WriteLog(QStringLiteral("更新登陆器文件"));
    } else {
        WriteLog(QStringLiteral("复制登陆器文件"));
    }
    // Otherwise the data file and runtime files are replaced first, and the exe itself last.
    copyOver(m_dataFilePath, m_globals.g_sFenPath + appName + QStringLiteral(".dat"));
    copyRuntime(m_dir, m_globals.g_sFenPath, true);
    copyOver(m_exePath, copy);
}

void StartupSteps::copyToParent()
{
    // Runs only when the game directory is the launcher's own folder.
    if (!sameFolder(m_globals.g_sFenPath, m_dir))
        return;
    const QString parent = withSeparator(QFileInfo(QDir::cleanPath(ToNativePath(m_dir))).absolutePath());
    // At a drive root the parent cleans to the folder itself, so nothing is copied.
    if (sameFolder(parent, m_dir))
        return;
    const QString appName = m_globals.g_ExeInfo.sAppName;
    // An existing copy in the parent is never replaced, and its runtime files are only added where
    // missing.
    if (QFileInfo::exists(parent + appName + QStringLiteral(".exe")))
        return;
    copyRuntime(m_dir, parent, false);
    copyOver(m_exePath, parent + appName + QStringLiteral(".exe"));
    copyOver(m_dataFilePath, parent + appName + QStringLiteral(".dat"));
}

void StartupSteps::findGameClient()
{
    const QString client = m_globals.g_sFenPath + QStringLiteral("ZelQarix\\GameClient.exe");
    // A GameClient.exe whose description does not match is treated as absent.
    if (QFileInfo::exists(ToNativePath(client)) && GetFileDescription(client) == kClientDescription)
        return;
    QStringList candidates;
    // Candidates come sorted by name ignoring case, and the first one with the client's
    // description is copied into place.
    ListFiles(candidates, m_globals.g_sFenPath + QStringLiteral("*.exe"));
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const QString &path = candidates[i];
        const QString description = GetFileDescription(path);
        WriteLog(QStringLiteral("%1  %2  %3  %4")
                     .arg(i)
                     .arg(description, GetFileVersionText(path), path.toLower()));
        if (description == kClientDescription) {
            copyOver(path, client);
            WriteLog(QStringLiteral("备份游戏主程序  %1 复制到 %2").arg(path, client));
            return;
        }
    }
}

bool StartupSteps::CreateShortcut(bool createShortCut)
{
    const QString appName = m_globals.g_ExeInfo.sAppName;
    WriteLog(QStringLiteral("uHomePath (%1)").arg(m_globals.uHomePath));
    WriteLog(
        QStringLiteral("创建快捷方式  ExeName(%1) Title(%2)").arg(m_globals.g_sFenPath + appName, appName));
    if (!createShortCut)
        return false;
    QString target = m_globals.g_sFenPath + appName + QStringLiteral(".exe");
    // Falls back to the launcher's own file name in the game directory when the installed copy is
    // missing.
    if (!QFileInfo::exists(ToNativePath(target)))
        target = m_globals.g_sFenPath + m_fileName;
    return CreateDesktopShortcut(target, appName);
}

} // namespace zel
