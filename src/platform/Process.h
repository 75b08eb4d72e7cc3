#pragma once

#include <QStringList>
#include <QtGlobal>

namespace zel {

// Whether the process behind a handle the launcher recorded (a process id on Linux, a process
// handle on Windows, closed there once its process has ended) still runs.
bool ProcessStillActive(qint64 handle);

// Starts a program that outlives the caller. errorCode is the system's error number when it
// could not be started.
struct ProcessStart {
    bool started = false;
    int errorCode = 0;
};
ProcessStart StartDetachedProcess(const QString &program, const QStringList &arguments,
                                  const QString &workingDirectory);

} // namespace zel
