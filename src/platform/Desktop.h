#pragma once

#include <QString>

namespace zel {

// A folder of the user's shell by its Windows name ("Desktop"); empty when unknown.
QString GetShellFolder(const QString &name);

// A desktop link named Title that starts Target in Target's folder with Target's icon (a .lnk
// on Windows, a .desktop entry here). Nothing is written when a link of that title exists.
// Returns whether the link exists afterwards.
bool CreateDesktopShortcut(const QString &target, const QString &title);

// The user's temporary folder with a trailing separator.
QString TempDirectory();

} // namespace zel
