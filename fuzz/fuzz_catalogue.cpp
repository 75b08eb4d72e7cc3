// Arbitrary text as one of the publisher's three documents, picked by the first byte (0 mod
// info, 1 server list, anything else the update catalogue): every loader either loads or raises
// its error, whatever the JSON holds.
#include "catalogue/TServerInfo.h"
#include "core/ZelError.h"
#include "update/UpdateCatalogue.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    zel::TServerInfo root;
    if (data[0] > 1) {
        // The catalogue reports a bad document itself and never raises.
        zel::UpdateCatalogue catalogue(root, dir.filePath(QStringLiteral("DirMd5.txt")));
        catalogue.Apply(text, false);
        return 0;
    }
    try {
        if (data[0] == 0)
            root.LoadModInfoFromJSONString(text);
        else
            root.LoadServerListFromJSONString(text, [] { return QStringLiteral("127.0.0.1"); });
    } catch (const zel::ZelError &) {
    }
    return 0;
}
