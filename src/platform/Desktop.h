#pragma once

#include <QString>
#include <QStringList>

namespace zel {

// A folder of the user's shell by its Windows name ("Desktop"); empty when unknown.
QString GetShellFolder(const QString &name);

// A desktop link named Title that starts Target in Target's folder with Target's icon (a .lnk
// on Windows, a .desktop entry here). Nothing is written when a link of that title exists.
// Returns whether the link exists afterwards.
bool CreateDesktopShortcut(const QString &target, const QString &title);

// The user's temporary folder with a trailing separator.
QString TempDirectory();

// What the launcher in this folder needs beside its executable to run, relative to the folder:
// on Windows the DLLs, qt.conf and the Qt plugin folders a publisher ships with it; nothing
// elsewhere, where the libraries are the system's.
QStringList LauncherRuntimeFiles(const QString &folder);

} // namespace zel
