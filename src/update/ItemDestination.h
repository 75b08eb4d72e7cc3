#pragma once

#include "catalogue/TServerInfo.h"

#include <QString>

#include <optional>

namespace zel {

// An item's destination folder as Windows text: Path with a trailing backslash, "$" standing for
// the resource folder and a leading ".\" dropped, below the download root, double backslashes
// made single.
QString UpdateDestinationFolder(const QString &path, const QString &resFolder, const QString &root);

// The native path of the file an item installs (its destination folder followed by FileName),
// or nullopt when the catalogue's Path and FileName would lead outside the game folder root: a
// drive or UNC name, a rooted path, a ".." step (with either separator) or an empty file name.
std::optional<QString> ItemDestination(const TUpdateItem &item, const QString &resFolder,
                                       const QString &root);

} // namespace zel
