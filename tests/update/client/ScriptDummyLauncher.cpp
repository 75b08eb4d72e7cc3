// A stand-in launcher for the batch script test under cmd.exe: it replaces itself and the other
// files of the unpacked update named by ZEL_DUMMY_UNPACK through the real replacement script,
// then keeps running a while (the script has to wait for it). The copy that the script starts
// finds the update gone and says so.

#include "update/ReplacementScript.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

using namespace zel;

namespace {

void record(const QString &line)
{
    QFile log(qEnvironmentVariable("ZEL_DUMMY_LOG"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(line.toUtf8() + '\n');
}

QString md5Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable");
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString exe = QCoreApplication::applicationFilePath();
    const QString own = md5Of(exe);
    record(QStringLiteral("start ") + own);

    const QDir unpack(qEnvironmentVariable("ZEL_DUMMY_UNPACK"));
    QStringList sources;
    for (QDirIterator it(unpack.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        sources.append(it.next());
    if (!unpack.exists() || sources.isEmpty()) {
        record(QStringLiteral("restarted"));
        return 0;
    }
    sources.sort();
    ReplacementScript script;
    script.running = exe;
    script.oldExe = exe;
    script.restart = exe;
    script.sources = sources;
    for (const QString &source : std::as_const(sources))
        script.targets.append(QFileInfo(exe).dir().filePath(unpack.relativeFilePath(source)));
    script.unpackFolder = unpack.path();
    ShellScriptStarter starter;
    const bool started = WriteAndStartScript(
        script, QDir::tempPath(), QCoreApplication::applicationPid(),
        [](const QString &path) { return path; }, starter);
    record(started ? QStringLiteral("script started") : QStringLiteral("script not started"));
    // While this process runs its file is locked: the script must not get past its first loop.
    QThread::msleep(1500);
    record(md5Of(exe) == own ? QStringLiteral("own file intact at exit")
                             : QStringLiteral("own file replaced early"));
    return 0;
}
