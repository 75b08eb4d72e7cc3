// Arbitrary cipher text: deciphering whole and in pieces agree, and enciphering the result
// under the same IV gives the cipher text back (the codec is a bijection for a given IV).
#include "core/CryptoPack.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static zel::CryptoPack pack(QStringLiteral("E6A1F7B2-93D5-4C8A-B16E-7D2F0A94C3E5"));
    if (size == 0)
        return 0;
    const qsizetype piece = data[0] % 17 + 1;
    const QByteArrayView cipher(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QByteArray whole = pack.decipher(cipher);
    zel::CryptoPackDecipherStream stream(pack, cipher.size());
    // Views and one buffer: under ASan each copy of a piece is an allocation with a recorded stack.
    QByteArray pieces;
    pieces.reserve(cipher.size());
    for (qsizetype at = 0; at < cipher.size(); at += piece)
        pieces += stream.update(cipher.sliced(at, std::min(piece, cipher.size() - at)));
    pieces += stream.finish();
    if (pieces != whole)
        std::abort();

    if (cipher.size() > zel::CryptoPack::kBlock) {
        if (whole.size() != cipher.size() - zel::CryptoPack::kBlock)
            std::abort();
        if (pack.encipherWithIv(whole, cipher.first(zel::CryptoPack::kBlock)) != cipher)
            std::abort();
    } else if (!whole.isEmpty()) {
        std::abort();
    }
    return 0;
}
