// A stand-in launcher for the self-update test: holds the single-instance guard, records what
// it is (the MD5 of its own file) and runs the launcher update against the catalogue values it is
// given. The script it starts replaces and restarts it; the restarted copy finds itself current.

#include "core/Digest.h"
#include "shell/SingleInstance.h"
#include "update/LauncherUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

using namespace zel;

namespace {

void record(const QString &line)
{
    QFile log(qEnvironmentVariable("ZEL_DUMMY_LOG"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(line.toUtf8() + '\n');
}

struct LogHost : UpdateHost {
    void Print(TMessageType, const QString &message) override { record(QStringLiteral("print ") + message); }
    void PrintEx(const TUpdateItem &, const QString &message) override { record(QStringLiteral("print ") + message); }
    void ResetAllProgress(qint64) override {}
    void OnFileBegin() override {}
    void OnProgress(qint64, qint64) override {}
    void OnFileEnd() override {}
    void OnBeginUpdateItem(qint64) override {}
    void OnEndUpdateItem() override {}
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString exe = QCoreApplication::applicationFilePath();
    SingleInstance guard(QStringLiteral("zel-dummy-launcher ") + QFileInfo(exe).absolutePath());
    if (!guard.acquire(500)) {
        record(QStringLiteral("refused"));
        return 3;
    }
    record(QStringLiteral("start ") + MD5OfFile(exe));

    QFile catalogueFile(qEnvironmentVariable("ZEL_DUMMY_CATALOGUE"));
    catalogueFile.open(QIODevice::ReadOnly);
    const QJsonObject catalogue = QJsonDocument::fromJson(catalogueFile.readAll()).object();
    TServerInfo info;
    info.LoginVerURL = catalogue.value(QStringLiteral("LoginURL")).toString();
    info.LoginVerFile = catalogue.value(QStringLiteral("LoginVerFile")).toString();
    info.LoginVerMD5 = catalogue.value(QStringLiteral("LoginVerMD5")).toString();
    info.LoginVerZip = catalogue.value(QStringLiteral("LoginVerZip")).toInt() == 1;

    LauncherUpdateContext context;
    context.gameDir = QFileInfo(exe).absolutePath() + u'/';
    context.runningExe = exe;
    context.dataFileOf = [](const QString &path) { return path + QStringLiteral(".dat"); };
    context.pid = QCoreApplication::applicationPid();
    context.tempFolder = QDir::tempPath();
    LogHost host;
    ShellScriptStarter starter;
    LauncherUpdate update(host, info, context, starter);
    if (update.UpdateMySelf()) {
        record(QStringLiteral("restarting"));
        // Holding the guard a while longer: a script that did not wait would be turned away.
        QThread::msleep(500);
        return 0;
    }
    record(QStringLiteral("current"));
    return 0;
}
