// Arbitrary text as hexadecimal cipher text: the decipher either returns or raises its one
// error, never reads past its input.
#include "core/DesText.h"
#include "core/ZelError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t keyLength = data[0] % 12;
    if (size < 1 + keyLength)
        return 0;
    const QString key = QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(keyLength));
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1 + keyLength),
                                           qsizetype(size - 1 - keyLength));
    try {
        const QString plain = zel::DecryptStrFromHex(text, key);
        (void)plain;
    } catch (const zel::ZelError &) {
    }
    return 0;
}
