#pragma once

#include <QByteArrayView>
#include <cstddef>

struct evp_cipher_ctx_st;

namespace zel {

// One ECB block cipher from OpenSSL's legacy provider (DES, Blowfish), loaded once into a
// private library context so that the process-wide OpenSSL configuration is left alone.
// An instance holds one key and one direction; use it from one thread at a time.
class LegacyCipher {
public:
    enum class Algorithm { Des, Blowfish };
    enum class Direction { Encrypt, Decrypt };

    // Throws ZelError when the legacy provider cannot be loaded or the key is refused.
    LegacyCipher(Algorithm algorithm, QByteArrayView key, Direction direction);
    ~LegacyCipher();
    LegacyCipher(const LegacyCipher &) = delete;
    LegacyCipher &operator=(const LegacyCipher &) = delete;

    static constexpr std::size_t kBlockSize = 8;

    // Transforms whole blocks: length must be a multiple of kBlockSize; in and out may be the
    // same buffer.
    void process(const unsigned char *in, unsigned char *out, std::size_t length);

private:
    evp_cipher_ctx_st *m_ctx = nullptr;
};

} // namespace zel
