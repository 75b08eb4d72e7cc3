#include "shell/app/StartupSequence.h"

#include "core/Log.h"
#include "core/ZelError.h"
#include "platform/Desktop.h"
#include "platform/NativePath.h"
#include "shell/DataFile.h"
#include "shell/StartupSteps.h"
#include "shell/app/MainWindow.h"
#include "shell/app/TuClientApp.h"
#include "update/EmbeddedRelease.h"
#include "update/LauncherUpdate.h"
#include "update/ReplacementScript.h"
#include "update/UpdateCatalogue.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace zel {

StartupSequence::StartupSequence(TuClientApp &app, const QString &exePath, const QString &dataFilePath)
    : m_app(app), m_exePath(exePath), m_dataFilePath(dataFilePath)
{
}

StartupSequence::Outcome StartupSequence::Run()
{
    Globals &globals = m_app.globals();
    TServerInfo &servers = m_app.serverInfo();

    StartupSteps steps(globals, m_exePath, m_dataFilePath);
    steps.LocateGameDirectory();

    m_app.ReadSettings();
    m_app.serverView().FillResolutionList();
    m_app.serverView().FillSpeedList();

    readUpdateCatalogue(true);
    if (!m_app.retrieval().CheckServerInfo()) {
        m_app.FAtCheckVer = false;
        return Outcome::CatalogueFailed;
    }
    checkClientPackage();
    readUpdateCatalogue(false);

    if (updateLauncher())
        return Outcome::Restarting;

    releaseEmbeddedFiles();

    steps.CreateShortcut(servers.CreateShortCut);

    m_app.UpdateGameFiles(m_app.updateCatalogue());

    if (servers.EnabledMini)
        m_app.FMiniTimer.start();
    else
        m_app.FMiniTimer.stop();
    m_app.kernelMonitor().SetSpeedCheck(true);
    m_app.FAtCheckVer = false;
    m_app.serverView().SelectRememberedNode();
    return Outcome::Completed;
}

void StartupSequence::readUpdateCatalogue(bool headerOnly)
{
    const QString address = m_app.ReadRecord().sUpdateUrl;
    if (!address.isEmpty())
        m_app.updateCatalogue()->DoUpdate(address, headerOnly);
}

void StartupSequence::checkClientPackage()
{
    m_app.RunClientPackage(false);
}

// The data file first, then the launcher: each ends the start when it prepared a restart.
bool StartupSequence::updateLauncher()
{
    LauncherUpdateContext context;
    context.gameDir = ToNativePath(m_app.globals().g_sFenPath);
    context.runningExe = m_exePath;
    context.dataFileOf = [](const QString &exe) { return DataFileName(exe); };
    context.services = m_app.toolServices();
    context.pid = QCoreApplication::applicationPid();
    context.tempFolder = TempDirectory();
    ShellScriptStarter starter;
    LauncherUpdate update(m_app, m_app.serverInfo(), context, starter);
    if (update.UpdateDatFile()) {
        QCoreApplication::quit();
        return true;
    }
    if (update.UpdateMySelf()) {
        QCoreApplication::quit();
        m_app.serverView().SelectRememberedNode();
        return true;
    }
    return false;
}

void StartupSequence::releaseEmbeddedFiles()
{
    bool started = false;
    try {
        DataFile dataFile(m_dataFilePath);
        const qint64 start = dataFile.EmbeddedSectionStart();
        if (QFileInfo(m_dataFilePath).size() - start <= DataFile::kBlockSize)
            return;
        m_app.Print(mtNormal, QStringLiteral("开始释放必备文件..."));
        started = true;
        EmbeddedFileReader reader = dataFile.EmbeddedFiles();
        ReleaseEmbeddedFiles<EmbeddedFileHeader>(reader, ToNativePath(m_app.globals().g_sFenPath),
                                                 m_app.serverInfo().ResFolder());
    } catch (const ZelError &e) {
        WriteLog(QStringLiteral("释放必备文件 %1").arg(e.message()));
    }
    if (started)
        m_app.Print(mtNormal, QStringLiteral("释放必备文件完成..."));
}

} // namespace zel
