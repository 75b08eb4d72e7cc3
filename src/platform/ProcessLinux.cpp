#include "platform/Process.h"

#include <QFile>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace zel {

bool ProcessStillActive(qint64 handle)
{
    if (handle <= 0 || handle > qint64(INT32_MAX))
        return false;
    // EPERM: the process exists but belongs to someone else.
    return ::kill(pid_t(handle), 0) == 0 || errno == EPERM;
}

ProcessStart StartDetachedProcess(const QString &program, const QStringList &arguments,
                                  const QString &workingDirectory)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    if (process.startDetached())
        return {true, 0};
    // QProcess keeps the error number to itself; the checks exec and chdir make give it back.
    errno = 0;
    if (::access(QFile::encodeName(program).constData(), X_OK) != 0)
        return {false, errno};
    if (::access(QFile::encodeName(workingDirectory).constData(), X_OK) != 0)
        return {false, errno};
    return {false, EINVAL};
}

int FinishProcess(int exitCode)
{
    return exitCode;
}

} // namespace zel
