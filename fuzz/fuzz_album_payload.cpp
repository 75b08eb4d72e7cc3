// Arbitrary bytes as an album picture: the decoder returns at most what the file holds or raises
// its error, whatever the headers claim.
#include "core/ZelError.h"
#include "update/AlbumPayload.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bitmap(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        if (zel::AlbumPayload(bitmap).size() > bitmap.size())
            std::abort();
    } catch (const zel::ZelError &) {
    }
    return 0;
}
