// Arbitrary bytes as an executable image and as a bare version block: the readers return a
// value or nothing, never read outside the bytes.
#include "platform/VersionInfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)zel::VersionStringFromImage(bytes, QStringLiteral("FileDescription"));
    (void)zel::VersionStringFromImage(QByteArray("MZ") + bytes.toByteArray(), QStringLiteral("FileVersion"));
    (void)zel::VersionStringFromBlock(bytes, QStringLiteral("FileDescription"));
    return 0;
}
