/*
 * Fills a LauncherEnvironment from the running process: paths derived from the executable and the
 * application title, the process id, and the application's quit, a shell script starter and the
 * steady clock.
 */
#include "shell/app/LauncherEnvironment.h"

#include "core/Countdown.h"
#include "platform/Desktop.h"
#include "shell/DataFile.h"
#include "shell/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zel {

LauncherEnvironment LauncherEnvironment::OfThisProcess(const QString &appTitle, Deployment deployment)
{
    LauncherEnvironment env;
    env.exePath = QCoreApplication::applicationFilePath();
    env.dataFilePath = DataFileName(env.exePath);
    env.settingsPath = SettingsFileName(appTitle);
    env.tempFolder = TempDirectory();
    // Built on the executable's absolute folder, so the seen list does not depend on the working
    // directory.
    env.seenListPath = QFileInfo(env.exePath).absoluteDir().filePath(QStringLiteral("DirMd5.txt"));
    env.pid = QCoreApplication::applicationPid();
    env.deployment = std::move(deployment);
    env.quit = [] { QCoreApplication::quit(); };
    env.scripts = std::make_shared<ShellScriptStarter>();
    env.clock = Countdown::steadyClock();
    return env;
}

} // namespace zel
