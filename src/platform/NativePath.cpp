#include "platform/NativePath.h"

namespace zel {

QString ToNativePath(const QString &windowsPath)
{
    QString path;
    path.reserve(windowsPath.size());
    for (QChar c : windowsPath) {
        if (c == u'\\')
            c = u'/';
        if (c == u'/' && path.endsWith(u'/'))
            continue;
        path.append(c);
    }
    return path;
}

} // namespace zel
