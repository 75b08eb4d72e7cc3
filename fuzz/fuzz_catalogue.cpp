// Arbitrary text as each of the publisher's three documents: every loader either loads or
// raises its error, whatever the JSON holds.
#include "catalogue/TServerInfo.h"
#include "core/ZelError.h"
#include "update/UpdateCatalogue.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    zel::TServerInfo root;
    try {
        root.LoadModInfoFromJSONString(text);
    } catch (const zel::ZelError &) {
    }
    try {
        root.LoadServerListFromJSONString(text, [] { return QStringLiteral("127.0.0.1"); });
    } catch (const zel::ZelError &) {
    }
    zel::UpdateCatalogue catalogue(root, dir.filePath(QStringLiteral("DirMd5.txt")));
    catalogue.Apply(text, false);
    return 0;
}
