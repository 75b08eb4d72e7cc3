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

// The exit code main returns, once every object of the program is gone. Under Wine the runtime's
// orderly shutdown after that point can stall for good in a program that has started others (the
// launcher its game client, a test program the publisher), leaving a process behind; there the
// process ends here at once, its output flushed.
int FinishProcess(int exitCode);

} // namespace zel
