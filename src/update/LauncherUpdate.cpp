/*
 * Replaces the launcher's own executable or its data file from the catalogue entries in
 * TServerInfo. UpdateMySelf and UpdateDatFile each build a one-off TUpdateItem and hand it to
 * replace. replace lets an update tool decide by MD5 whether an update is needed, downloads and
 * unpacks, and checks the result against the catalogue MD5. It then passes a ReplacementScript to
 * WriteAndStartScript, which does the swap after this process has exited. current is the single
 * MD5 comparison behind the need check, the restart decision and the final check, and fail sends
 * each failure to both the log and the host's status line.
 */
#include "update/LauncherUpdate.h"

#include "core/Digest.h"
#include "core/Log.h"
#include "core/ZelError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace zel {

namespace {

// Permission bits do not tell (an administrator passes them, a read-only mount does not); a file
// made and dropped again does.
bool canCreateFileIn(const QString &folder)
{
    // QTemporaryFile fills the XXXXXX with a unique string and removes the file when probe goes
    // out of scope, so the folder is left as it was.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".zelprobe-XXXXXX")));
    return probe.open();
}

} // namespace

bool IsMd5Text(const QString &text)
{
    // Anchored at both ends, so an MD5 inside longer text or with blanks around it is refused.
    static const QRegularExpression md5(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return md5.match(text).hasMatch();
}

LauncherUpdate::LauncherUpdate(UpdateHost &host, const TServerInfo &serverInfo, LauncherUpdateContext context,
                               ScriptStarter &starter)
    : m_host(host), m_serverInfo(serverInfo), m_context(std::move(context)), m_starter(starter)
{}

bool LauncherUpdate::current(const QString &code, const QString &file) const
{
    try {
        // A file that cannot be read (MD5OfFile throws ZelError) counts as not current instead of
        // ending the update.
        return MD5OfFile(file).compare(code, Qt::CaseInsensitive) == 0;
    } catch (const ZelError &) {
        return false;
    }
}

QString LauncherUpdate::ownFile(Kind kind, const QString &launcherPath) const
{
    return kind == Kind::Launcher ? launcherPath : m_context.dataFileOf(launcherPath);
}

void LauncherUpdate::fail(Kind kind, const QString &why)
{
    const QString what = kind == Kind::Launcher ? QStringLiteral("登陆器更新失败：") : QStringLiteral("配置文件更新失败：");
    WriteLog(what + why);
    m_host.Print(mtError, what + why);
}

bool LauncherUpdate::UpdateMySelf()
{
    // Without a URL there is nothing to check; false tells the caller the launcher need not exit.
    if (m_serverInfo.LoginVerURL.isEmpty())
        return false;
    m_host.Print(mtNormal, QStringLiteral("检查登陆器版本..."));
    TUpdateItem item;
    item.Url = m_serverInfo.LoginVerURL;
    item.Zip = m_serverInfo.LoginVerZip;
    item.DownKind = m_serverInfo.LoginVerKind;
    item.FileName = m_serverInfo.LoginVerFile;
    item.Code = m_serverInfo.LoginVerMD5;
    // The true restart flag does not change a launcher script, which always starts the launcher
    // again.
    const bool result = replace(Kind::Launcher, item, true);
    m_host.Print(mtNormal, QStringLiteral("登陆器更新完成..."));
    return result;
}

bool LauncherUpdate::UpdateDatFile()
{
    if (m_serverInfo.DatVerURL.isEmpty())
        return false;
    m_host.Print(mtNormal, QStringLiteral("检查Dat文件版本..."));
    TUpdateItem item;
    item.Url = m_serverInfo.DatVerURL;
    item.Zip = m_serverInfo.DatVerZip;
    item.DownKind = m_serverInfo.DatVerKind;
    item.FileName = m_serverInfo.DatVerFile;
    item.Code = m_serverInfo.DatVerMD5;
    // A launcher that is out of date too is restarted by its own update instead.
    const bool restart =
        m_serverInfo.LoginVerURL.isEmpty() || current(m_serverInfo.LoginVerMD5, m_context.runningExe);
    // replace runs first, so the data file is replaced even when restart is false.
    const bool result = replace(Kind::DataFile, item, restart) && restart;
    m_host.Print(mtNormal, QStringLiteral("配置下载完成请登录游戏..."));
    return result;
}

bool LauncherUpdate::replace(Kind kind, const TUpdateItem &descriptor, bool restartFlag)
{
    const bool launcher = kind == Kind::Launcher;
    // Checked before any download, since the need check and the final check both compare against
    // this value.
    if (!IsMd5Text(descriptor.Code)) {
        fail(kind, QStringLiteral("更新信息中的MD5“%1”无效").arg(descriptor.Code));
        return false;
    }
    TUpdateItem item = descriptor;
    // The game directory itself (an empty Path reaches the same folder the backslash names).
    item.Path.clear();
    std::unique_ptr<TUpdateTool> tool = TUpdateTool::CreateTool(item, m_context.services);
    if (!tool)
        return false;
    const QString running = ownFile(kind, m_context.runningExe);
    tool->HomePath = m_context.gameDir;
    tool->RARDLLFile = m_context.RARDLLFile;
    tool->OnProgress = [this](const TUpdateItem &, qint64 all, qint64 position) { m_host.OnProgress(all, position); };
    tool->OnPrint = [this](const TUpdateItem &i, const QString &text) { m_host.PrintEx(i, text); };
    // The need check looks at the file this process actually runs from, not the copy in the game
    // directory.
    tool->OnCheckNeedUpdateEvent = [&](const TUpdateItem &i, bool &need) { need = !current(i.Code, running); };
    // With this false, the failure paths below remove the download themselves through DeleteFile
    // and cleanUp.
    tool->DeleteTempFile = false;
    if (!tool->CheckNeedUpdate())
        return false;

    // oldExe is the launcher's name in the game directory, which differs from runningExe when the
    // launcher was started elsewhere; the script deletes in both folders, so both must accept new
    // files.
    const QString oldExe = QDir(m_context.gameDir).filePath(QFileInfo(m_context.runningExe).fileName());
    const QString installed = ownFile(kind, oldExe);
    for (const QString &folder : {QFileInfo(running).absolutePath(), QFileInfo(installed).absolutePath()}) {
        if (!canCreateFileIn(folder)) {
            fail(kind, QStringLiteral("文件夹 %1 不可写").arg(folder));
            return false;
        }
    }
    m_host.Print(mtNormal, launcher ? QStringLiteral("开始下载登陆器...") : QStringLiteral("开始下载配置文件..."));

    QStringList sources;
    QStringList targets;
    // Used only after a successful download: it removes the extracted sources, an archive's unpack
    // folder and the downloaded file.
    const auto cleanUp = [&] {
        for (const QString &source : std::as_const(sources))
            QFile::remove(source);
        if (item.Zip && !tool->ExtractPath().isEmpty())
            QDir(tool->ExtractPath()).removeRecursively();
        tool->DeleteFile();
    };
    try {
        tool->Prepare();
        // Nothing has been extracted yet, so only the downloaded file is removed.
        if (!tool->DoDownload()) {
            fail(kind, QStringLiteral("下载 %1 失败").arg(item.FileName));
            tool->DeleteFile();
            return false;
        }
        if (!tool->ExtractFiles(sources)) {
            fail(kind, QStringLiteral("%1 无法解压").arg(item.FileName));
            cleanUp();
            return false;
        }
        if (item.Zip) {
            // The archive is spent once unpacked; only its files are moved by the script.
            tool->DeleteFile();
            const QString folder = tool->ExtractPath();
            for (const QString &source : std::as_const(sources)) {
                QString relative = source;
                // Removing the unpack folder's text leaves the path inside the archive, which is
                // placed under gameDir; a source whose path is still absolute is kept as it is by
                // QDir::filePath.
                if (const qsizetype at = relative.indexOf(folder); at >= 0)
                    relative.remove(at, folder.size());
                targets.append(QDir(m_context.gameDir).filePath(relative));
            }
        } else {
            targets.append(QDir(m_context.gameDir).filePath(item.FileName));
        }
        // What replaces the launcher's own file must be what the catalogue names; anything else
        // would be installed for nothing and fetched again at every start.
        const qsizetype own = targets.indexOf(installed);
        if (own < 0) {
            fail(kind, QStringLiteral("%1 不含 %2").arg(item.FileName, QFileInfo(installed).fileName()));
            cleanUp();
            return false;
        }
        // sources and targets run in parallel, so own also indexes the downloaded file that will
        // land on installed.
        if (!current(item.Code, sources[own])) {
            fail(kind, QStringLiteral("下载的 %1 与更新信息的MD5不符").arg(item.FileName));
            cleanUp();
            return false;
        }
        // Adds execute and read bits for owner, group and others so the moved launcher can be
        // started again by the script.
        if (launcher)
            QFile::setPermissions(sources[own], QFile::permissions(sources[own]) | QFile::ExeOwner
                                                    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                    | QFile::ExeOther);
        m_host.Print(mtNormal, launcher ? QStringLiteral("登陆器更新完成，请重新打开登陆器")
                                        : QStringLiteral("配置下载完成请登录游戏"));
        ReplacementScript script;
        script.running = m_context.runningExe;
        script.oldExe = oldExe;
        // running and oldExe are both deleted, and the launcher comes back from the game
        // directory.
        script.restart = oldExe;
        script.targets = targets;
        script.sources = sources;
        script.unpackFolder = item.Zip ? tool->ExtractPath() : QString();
        script.dataFile = !launcher;
        script.restartFlag = restartFlag;
        // pid lets the shell form wait for this process to exit before touching its files.
        if (!WriteAndStartScript(script, m_context.tempFolder, m_context.pid, m_context.dataFileOf, m_starter)) {
            fail(kind, QStringLiteral("无法启动替换脚本"));
            cleanUp();
            return false;
        }
        return true;
    } catch (const ZelError &e) {
        fail(kind, e.message());
        cleanUp();
        return false;
    }
}

} // namespace zel
