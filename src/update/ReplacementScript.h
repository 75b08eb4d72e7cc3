#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace zel {

// The files a replacement script puts in place once the launcher has exited. Paths are Windows
// text for the batch script and native paths for the shell script, as the caller gives them.
struct ReplacementScript {
    QString running; // the executable of the launcher process
    QString oldExe;  // the launcher in the game directory
    QString restart; // what is started again at the end
    QStringList targets;
    QStringList sources;     // one per target, moved onto it
    QString unpackFolder;    // removed at the end unless it is the temporary folder itself
    bool dataFile = false;   // the data-file variant: the data files are deleted, not the executables
    bool restartFlag = true; // the data-file variant restarts only when this is set
};

// The batch script text, lines ended by CR LF. tempFolder is the system temporary folder. Every
// "%" of a path is doubled, so that a folder name such as "%PATH%" is not expanded by cmd.exe.
QString BatchScriptText(const ReplacementScript &script, const QString &tempFolder);

// The POSIX counterpart this platform runs: waits (bounded) for the launcher process pid to exit
// (a pid of 0 or less: nothing to wait for),
// deletes what the batch script deletes, moves every source onto its target, removes the
// unpacking folder, starts the launcher again in its own folder when asked and deletes itself.
// dataFileOf maps a launcher path to the data file beside it.
QString ShellScriptText(const ReplacementScript &script, const QString &tempFolder, qint64 pid,
                        const std::function<QString(const QString &)> &dataFileOf, int waitSeconds = 60);

// Starts a written script; the launcher does not wait for it. Tests record instead.
class ScriptStarter {
public:
    virtual ~ScriptStarter() = default;
    virtual bool start(const QString &scriptPath) = 0;
};

// Runs the script with this platform's command shell, detached, at the lowest priority, with no
// output and no window: the shell script with /bin/sh, the batch script with cmd.exe.
class ShellScriptStarter : public ScriptStarter {
public:
    bool start(const QString &scriptPath) override;
};

// The script this platform runs: the bytes of its file and the file's extension. Windows takes
// the batch script (paths turned into Windows text, written in the ANSI code page), other
// systems the shell script.
struct PlatformScriptFile {
    QByteArray bytes;
    QString extension;
};
PlatformScriptFile PlatformScript(const ReplacementScript &script, const QString &tempFolder, qint64 pid,
                                  const std::function<QString(const QString &)> &dataFileOf);

// Writes the script for this platform into tempFolder under a fresh GUID name and starts it;
// true when both succeeded (a script that could not be started is removed again).
bool WriteAndStartScript(const ReplacementScript &script, const QString &tempFolder, qint64 pid,
                         const std::function<QString(const QString &)> &dataFileOf, ScriptStarter &starter);

} // namespace zel
