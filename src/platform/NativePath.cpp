#include "platform/NativePath.h"

namespace zel {

QString ToNativePath(const QString &windowsPath)
{
    QString path;
    path.reserve(windowsPath.size());
    for (QChar c : windowsPath) {
        if (c == u'\\')
            c = u'/';
        // Doubled separators collapse, but for the two that open a network path (\\server\share).
        if (c == u'/' && path.endsWith(u'/') && path.size() > 1)
            continue;
        path.append(c);
    }
    return path;
}

} // namespace zel
