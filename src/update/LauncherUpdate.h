#pragma once

#include "catalogue/TServerInfo.h"
#include "update/ReplacementScript.h"
#include "update/TUpdateTool.h"
#include "update/UpdateHost.h"

#include <QString>

#include <functional>

namespace zel {

// Where the launcher stands and how its replacement script is made.
struct LauncherUpdateContext {
    QString gameDir;    // native, with a trailing separator
    QString runningExe; // native path of the launcher process's executable
    // The data file that belongs to a launcher executable (the data file reader's rule).
    std::function<QString(const QString &)> dataFileOf;
    ToolServices services;
    QString RARDLLFile;
    qint64 pid = 0;     // the launcher process the script waits for
    QString tempFolder; // where the script is written
};

// Replaces the launcher executable and its data file when the update catalogue names newer ones.
// Whatever arrives must carry the catalogue's MD5 before a script is written, and the launcher
// counts as current when its MD5 equals the catalogue's in any letter case, so a catalogue
// version updates the launcher at most once. Failures leave the running launcher and its files
// untouched, with a status line saying why.
class LauncherUpdate {
public:
    LauncherUpdate(UpdateHost &host, const TServerInfo &serverInfo, LauncherUpdateContext context,
                   ScriptStarter &starter);

    // True when a replacement script has been started and the launcher must exit.
    bool UpdateMySelf();
    // True when a data-file script has been started that restarts the launcher: the launcher must
    // exit. False when there was nothing to do, the update failed, or the launcher itself is out
    // of date too (its own update then restarts it).
    bool UpdateDatFile();

private:
    enum class Kind { Launcher, DataFile };
    bool replace(Kind kind, const TUpdateItem &descriptor, bool restartFlag);
    bool current(const QString &code, const QString &file) const;
    QString ownFile(Kind kind, const QString &launcherPath) const;
    void fail(Kind kind, const QString &why);

    UpdateHost &m_host;
    const TServerInfo &m_serverInfo;
    LauncherUpdateContext m_context;
    ScriptStarter &m_starter;
};

// Whether text is an MD5 as the catalogue writes one: 32 hexadecimal digits in either case.
bool IsMd5Text(const QString &text);

} // namespace zel
