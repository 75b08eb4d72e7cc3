#pragma once

#include <QString>

namespace zel {

// Paths are built as Windows text ("ZelQarix\GameClient.exe"); this turns such a text into
// one the file system of this platform understands. Every file-system call goes through it.
QString ToNativePath(const QString &windowsPath);

} // namespace zel
