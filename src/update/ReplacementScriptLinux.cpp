#include "update/ReplacementScript.h"

#include <QFile>
#include <QProcess>

namespace zel {

PlatformScriptFile PlatformScript(const ReplacementScript &script, const QString &tempFolder, qint64 pid,
                                  const std::function<QString(const QString &)> &dataFileOf)
{
    // The shell reads paths as the file system spells them.
    return {QFile::encodeName(ShellScriptText(script, tempFolder, pid, dataFileOf)), QStringLiteral(".sh")};
}

bool ShellScriptStarter::start(const QString &scriptPath)
{
    QProcess process;
    process.setProgram(QStringLiteral("/usr/bin/nice"));
    process.setArguments({QStringLiteral("-n"), QStringLiteral("19"), QStringLiteral("/bin/sh"), scriptPath});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace zel
