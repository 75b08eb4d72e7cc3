/*
 * Starts the launcher process: it loads the deployment settings, fetches the data file if it is
 * missing, and reads the data file's record for the application title. It allows one running
 * instance per title through a lock named after it, then builds the controller, the splash window
 * and the main window and loads the skin from the data file. Failing to load the settings, read
 * the record or load the skin is reported through refuse and ends with status 1; a start that
 * finds another instance ends with status 0.
 */
#include "core/Deployment.h"
#include "core/Log.h"
#include "core/ZelError.h"
#include "platform/Process.h"
#include "shell/DataFile.h"
#include "shell/SingleInstance.h"
#include "shell/app/MainWindow.h"
#include "shell/app/MessagePresenter.h"
#include "shell/app/SplashWindow.h"
#include "shell/app/TuClientApp.h"
#include "update/DataFilePresence.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

using namespace zel;

namespace {

// Without a display nobody could answer a message box; the text goes to the error stream.
int refuse(const QString &text)
{
    // The text is logged first, so it is kept even when no dialog can be shown.
    WriteLog(text);
    const QString platform = QGuiApplication::platformName();
    if (platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal"))
        std::fprintf(stderr, "%s\n", qPrintable(text));
    else
        QMessageBox::critical(nullptr, QStringLiteral("ZelLogin"), text);
    // Callers return this value straight from run, so it becomes the process exit status.
    return 1;
}

int run(int argc, char *argv[])
{
    QApplication application(argc, argv);
    AttachLogSinkFromEnvironment();
    WriteLog(QStringLiteral("程序启动 %1")
                 .arg(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)));

    // The trailing slash lets the working-directory check below compare like with like, and the
    // launcher paths in globals end in a separator.
    const QString exeDir = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() + QLatin1Char('/');
    const QString dataFilePath = DataFileName(QCoreApplication::applicationFilePath());

    Deployment deployment;
    try {
        deployment = Deployment::Load();
    } catch (const ZelError &e) {
        // No window exists yet, so the failure goes to a parentless message box or to stderr.
        return refuse(e.message());
    }

    // A launcher shipped without its data file fetches it first.
    if (!deployment.contentServer.isEmpty())
        CheckDataFilePresence(dataFilePath, deployment.contentServer);

    Globals globals;
    TExeInfo record;
    QString error;
    if (!DataFile(dataFilePath).ReadRecord(record, &error))
        return refuse(QStringLiteral("无法读取登陆器数据文件 %1: %2").arg(dataFilePath, error));
    globals.g_sAppTitle = record.sTitle;
    QGuiApplication::setApplicationDisplayName(globals.g_sAppTitle);
    // The lock name includes the title, so launchers with different titles get different names and
    // do not block each other.
    globals.g_sMutexName = QStringLiteral("_Zel_LOGIN_%1").arg(globals.g_sAppTitle);

    SingleInstance instance(globals.g_sMutexName);
    // Another instance holds the lock: this one ends quietly with status 0.
    if (!instance.acquire())
        return 0;

    WidgetMessagePresenter messages;
    TuClientApp controller(globals, LauncherEnvironment::OfThisProcess(globals.g_sAppTitle, deployment), messages);

    // Relative paths used later resolve against the executable's folder whatever directory the
    // launcher was started from.
    if (QDir::currentPath() + QLatin1Char('/') != exeDir)
        QDir::setCurrent(exeDir);

    TSplashForm_Login_ZelK9 splash(globals.g_sAppTitle);
    auto *mainForm = new TMainForm(globals, &controller, &splash, &splash);
    // Message boxes from the controller are parented to the main window from here on.
    messages.setParentWindow(mainForm);
    QObject::connect(&instance, &SingleInstance::raiseRequested, &splash,
                     &TSplashForm_Login_ZelK9::bringForward);
    // Shown once the window is up, so a damaged skin still leaves a window behind the message.
    QObject::connect(
        mainForm, &TMainForm::skinDamaged, &splash,
        [&](const QString &message) { messages.inform(globals.g_sAppTitle, message, true); },
        Qt::QueuedConnection);

    globals.uHomePath = exeDir;
    globals.sLauncherDir = exeDir;
    try {
        DataFile dataFile(dataFilePath);
        mainForm->LoadFromSkinData(dataFile);
    } catch (const ZelError &e) {
        return refuse(e.message());
    }
    // Open only arms the start-up timer; the sequence runs once the event loop below starts.
    controller.Open();
    splash.show();
    return application.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // FinishProcess receives run's exit status: 1 for a refused start, 0 for a duplicate instance,
    // otherwise the event loop's result.
    return FinishProcess(run(argc, argv));
}
