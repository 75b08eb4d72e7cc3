/*
 * Wraps OpenSSL's DES-ECB and BF-ECB ciphers for whole-block transforms. A function-local
 * singleton loads the legacy and default providers into its own library context on first use and
 * fetches both ciphers once. A failure during that setup is stored as text and thrown again by
 * every later construction; it is not retried. Each LegacyCipher builds an EVP context from the
 * shared cipher, sets the key length before the key, and turns padding off. process then feeds
 * whole blocks through EVP_CipherUpdate, so output is exactly as long as input.
 */
#include "core/LegacyCipher.h"

#include "core/ZelError.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <climits>

namespace zel {

namespace {

QString openSslError()
{
    char buffer[256] = {};
    // Takes the oldest queued error and then clears the rest of the queue, so stale errors are not
    // blamed for a later failure.
    const unsigned long code = ERR_get_error();
    if (code == 0)
        return QStringLiteral("unknown error");
    ERR_error_string_n(code, buffer, sizeof buffer);
    ERR_clear_error();
    return QString::fromLatin1(buffer);
}

// Loaded once, never unloaded: ciphers fetched from it live as long as the process.
class LegacyLibrary {
public:
    static const LegacyLibrary &instance()
    {
        // Function-local static: it is built on the first call, and C++ runs that initialisation
        // once even when threads race to it.
        static const LegacyLibrary library;
        return library;
    }

    const EVP_CIPHER *cipher(LegacyCipher::Algorithm algorithm) const
    {
        if (!m_error.isEmpty())
            throw ZelError(m_error);
        return algorithm == LegacyCipher::Algorithm::Des ? m_des : m_blowfish;
    }

private:
    LegacyLibrary()
    {
        OSSL_LIB_CTX *ctx = OSSL_LIB_CTX_new();
        if (ctx == nullptr || OSSL_PROVIDER_load(ctx, "legacy") == nullptr
            || OSSL_PROVIDER_load(ctx, "default") == nullptr) {
            // If either provider is missing, both cipher pointers stay null and only the message
            // is set.
            m_error =
                QStringLiteral("OpenSSL legacy provider is not available (DES, Blowfish): ") + openSslError();
            return;
        }
        m_des = EVP_CIPHER_fetch(ctx, "DES-ECB", nullptr);
        m_blowfish = EVP_CIPHER_fetch(ctx, "BF-ECB", nullptr);
        if (m_des == nullptr || m_blowfish == nullptr)
            m_error = QStringLiteral("OpenSSL legacy provider lacks DES-ECB or BF-ECB: ") + openSslError();
    }

    EVP_CIPHER *m_des = nullptr;
    EVP_CIPHER *m_blowfish = nullptr;
    QString m_error;
};

} // namespace

LegacyCipher::LegacyCipher(Algorithm algorithm, QByteArrayView key, Direction direction)
{
    const EVP_CIPHER *cipher = LegacyLibrary::instance().cipher(algorithm);
    m_ctx = EVP_CIPHER_CTX_new();
    const int encrypt = direction == Direction::Encrypt ? 1 : 0;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.data());
    // The first init binds the cipher with its default key length. The length is then changed to
    // key.size(), and only the second init supplies the key bytes. Padding off keeps each output
    // length equal to its input. The && chain stops at the first step that fails.
    const bool ok = m_ctx != nullptr
                    && EVP_CipherInit_ex2(m_ctx, cipher, nullptr, nullptr, encrypt, nullptr) == 1
                    && EVP_CIPHER_CTX_set_key_length(m_ctx, static_cast<int>(key.size())) == 1
                    && EVP_CipherInit_ex2(m_ctx, nullptr, keyBytes, nullptr, encrypt, nullptr) == 1
                    && EVP_CIPHER_CTX_set_padding(m_ctx, 0) == 1;
    if (!ok) {
        const QString reason = openSslError();
        // Freed here because the destructor does not run for a constructor that throws.
        EVP_CIPHER_CTX_free(m_ctx);
        throw ZelError(QStringLiteral("Cannot set up the cipher: ") + reason);
    }
}

LegacyCipher::~LegacyCipher()
{
    EVP_CIPHER_CTX_free(m_ctx);
}

void LegacyCipher::process(const unsigned char *in, unsigned char *out, std::size_t length)
{
    Q_ASSERT(length % kBlockSize == 0);
    // EVP takes int lengths; large buffers go in slices.
    constexpr std::size_t kSlice = (INT_MAX / kBlockSize) * kBlockSize;
    while (length > 0) {
        const std::size_t n = length < kSlice ? length : kSlice;
        int written = 0;
        // With padding off and whole blocks, written must equal n; any other count is treated as a
        // failure.
        if (EVP_CipherUpdate(m_ctx, out, &written, in, static_cast<int>(n)) != 1
            || written != static_cast<int>(n))
            throw ZelError(QStringLiteral("Cipher failure: ") + openSslError());
        in += n;
        out += n;
        length -= n;
    }
}

} // namespace zel
