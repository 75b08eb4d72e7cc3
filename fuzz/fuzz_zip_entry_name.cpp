// Arbitrary bytes as a zip entry name: a name the check lets through stays below the destination
// however the file system resolves it.
#include "update/ZipUnpack.h"

#include <QDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<zel::ZipEntryPath> path =
        zel::CheckZipEntryName(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!path)
        return 0;
    static const QString root = QStringLiteral("/game/root");
    const QString placed = QDir::cleanPath(root + u'/' + path->relative);
    if (!placed.startsWith(root + u'/') || path->relative.contains(u'\\') || path->relative.contains(u':')
        || path->relative.split(u'/').contains(QStringLiteral("..")))
        std::abort();
    return 0;
}
