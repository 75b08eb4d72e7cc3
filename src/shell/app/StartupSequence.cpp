/*
 * Runs the launcher's start-up once, in a fixed order, and calls the reached callback after each
 * step it gets through. Run stops early in two cases: with CatalogueFailed when the server
 * catalogue check fails, or with Restarting when the data-file or launcher update has prepared a
 * restart and asked the environment to quit. The update catalogue is read twice: only its header
 * before the server catalogue, and in full after the client package. The private helpers take what
 * they need from the app and the launcher environment, and they share no state of their own.
 */
#include "shell/app/StartupSequence.h"

#include "core/Log.h"
#include "core/ZelError.h"
#include "platform/NativePath.h"
#include "shell/DataFile.h"
#include "shell/StartupSteps.h"
#include "shell/app/LauncherEnvironment.h"
#include "shell/app/TuClientApp.h"
#include "update/EmbeddedRelease.h"
#include "update/LauncherUpdate.h"
#include "update/ReplacementScript.h"
#include "update/UpdateCatalogue.h"

#include <QFileInfo>

namespace zel {

StartupSequence::StartupSequence(TuClientApp &app, const LauncherEnvironment &environment,
                                 std::function<void(StartupStep)> reached)
    : m_app(app), m_env(environment), m_reached(std::move(reached))
{
}

StartupSequence::Outcome StartupSequence::Run()
{
    Globals &globals = m_app.globals();
    TServerInfo &servers = m_app.serverInfo();

    StartupSteps steps(globals, m_env.exePath, m_env.dataFilePath);
    steps.LocateGameDirectory();
    m_reached(StartupStep::GameDirectory);

    m_app.ReadSettings();
    m_app.serverView().FillResolutionList();
    m_app.serverView().FillSpeedList();
    m_reached(StartupStep::Lists);

    readUpdateCatalogue(true);
    // On failure the checks are still ended through EndCheckVer, so the window leaves the check
    // state even with no servers. No later step is reported.
    if (!m_app.retrieval().CheckServerInfo()) {
        m_app.EndCheckVer();
        return Outcome::CatalogueFailed;
    }
    m_reached(StartupStep::Catalogue);
    checkClientPackage();
    m_reached(StartupStep::ClientPackage);
    readUpdateCatalogue(false);

    // A prepared restart returns at once, so LauncherCurrent and every step after it are never
    // reported and no game files are touched.
    if (updateLauncher())
        return Outcome::Restarting;
    m_reached(StartupStep::LauncherCurrent);

    releaseEmbeddedFiles();
    m_reached(StartupStep::EmbeddedFiles);

    steps.CreateShortcut(servers.CreateShortCut);
    m_reached(StartupStep::Shortcut);

    m_app.UpdateGameFiles(m_app.updateCatalogue());
    m_reached(StartupStep::GameFiles);

    m_app.SwitchMiniTimer(servers.EnabledMini);
    m_app.kernelMonitor().SetSpeedCheck(true);
    m_reached(StartupStep::Monitor);
    // The checks end before the remembered node is selected. While AtCheckVer holds, the server
    // tree refuses selections, so doing these the other way round would lose the selection.
    m_app.EndCheckVer();
    m_app.serverView().SelectRememberedNode();
    m_reached(StartupStep::RememberedServer);
    return Outcome::Completed;
}

void StartupSequence::readUpdateCatalogue(bool headerOnly)
{
    // ReadRecord falls back to the globals' exe info when the data file has no record. An empty
    // update address skips the catalogue read entirely.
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
    context.runningExe = m_env.exePath;
    context.dataFileOf = [](const QString &exe) { return DataFileName(exe); };
    context.services = m_app.toolServices();
    context.pid = m_env.pid;
    context.tempFolder = m_env.tempFolder;
    LauncherUpdate update(m_app, m_app.serverInfo(), context, *m_env.scripts);
    // The data file is checked before the launcher. Each of the two updates returns true only when
    // it prepared a restart, and that ends the start-up through quit.
    if (update.UpdateDatFile()) {
        m_env.quit();
        return true;
    }
    if (update.UpdateMySelf()) {
        m_env.quit();
        m_app.serverView().SelectRememberedNode();
        return true;
    }
    return false;
}

void StartupSequence::releaseEmbeddedFiles()
{
    bool started = false;
    try {
        DataFile dataFile(m_env.dataFilePath);
        const qint64 start = dataFile.EmbeddedSectionStart();
        // Nothing is released when the file reaches at most one block past the embedded section
        // start. For example, a section of exactly kBlockSize bytes counts as empty, and no
        // message is printed.
        if (QFileInfo(m_env.dataFilePath).size() - start <= DataFile::kBlockSize)
            return;
        m_app.Print(mtNormal, QStringLiteral("开始释放必备文件..."));
        // This is set only after the start message, so the completion message pairs with it even
        // when the release throws halfway.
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
