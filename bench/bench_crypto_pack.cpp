// Deciphering throughput of the crypto-pack codec against OpenSSL's own Blowfish-CBC over the
// same buffer and key: the codec's chaining is ours, so this shows what it costs.
#include "core/CryptoPack.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

namespace {

// Both benchmarks start from this one phrase: the codec takes it directly, and the OpenSSL side
// derives its key from it.
const QString kPass = QStringLiteral("E6A1F7B2-93D5-4C8A-B16E-7D2F0A94C3E5");

// The fixed seed gives the same bytes on every run and to both benchmarks, so the two timings
// cover identical input.
QByteArray randomBuffer(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(42);
    for (auto &b : bytes)
        b = char(gen.bounded(256));
    return bytes;
}

void CodecDecipher(benchmark::State &state)
{
    zel::CryptoPack pack(kPass);
    // IV + whole blocks, the shape of the data file's large streams.
    const QByteArray cipher = randomBuffer(8 + state.range(0));
    for (auto _ : state) {
        QByteArray plain = pack.decipher(cipher);
        benchmark::DoNotOptimize(plain.data());
    }
    // Only the body, range(0) bytes, is counted, not the 8-byte IV. For example, Arg(64 << 10)
    // counts 65,536 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void OpenSslBlowfishCbcDecipher(benchmark::State &state)
{
    // A private library context loads the legacy provider, which holds Blowfish in OpenSSL 3,
    // together with default. The cipher is fetched once, outside the loop.
    OSSL_LIB_CTX *ctx = OSSL_LIB_CTX_new();
    OSSL_PROVIDER_load(ctx, "legacy");
    OSSL_PROVIDER_load(ctx, "default");
    EVP_CIPHER *cbc = EVP_CIPHER_fetch(ctx, "BF-CBC", nullptr);
    const QByteArray key = zel::CryptoPack::DeriveKey(kPass, zel::CryptoPack::KeyVariant::Ansi);
    const QByteArray cipher = randomBuffer(8 + state.range(0));
    // The buffer's first 8 bytes act as the IV and the rest as the body, the same layout the codec
    // is given.
    const auto *iv = reinterpret_cast<const unsigned char *>(cipher.constData());
    const auto *body = iv + 8;
    const int length = int(state.range(0));
    EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        QByteArray plain(length, Qt::Uninitialized);
        // The context is initialised again on every iteration, so set-up is timed along with
        // deciphering. The cipher comes first, then the key length, then the key and IV, because a
        // Blowfish key's length has to be set before the key is loaded.
        EVP_DecryptInit_ex2(c, cbc, nullptr, nullptr, nullptr);
        EVP_CIPHER_CTX_set_key_length(c, key.size());
        EVP_DecryptInit_ex2(c, nullptr, reinterpret_cast<const unsigned char *>(key.constData()), iv, nullptr);
        // Padding is off. Both sizes are whole 8-byte blocks, and DecryptFinal is never called.
        EVP_CIPHER_CTX_set_padding(c, 0);
        int written = 0;
        EVP_DecryptUpdate(c, reinterpret_cast<unsigned char *>(plain.data()), &written, body, length);
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    EVP_CIPHER_CTX_free(c);
    EVP_CIPHER_free(cbc);
    OSSL_LIB_CTX_free(ctx);
}

} // namespace

// Bodies of 64 KiB and 4 MiB.
BENCHMARK(CodecDecipher)->Arg(64 << 10)->Arg(4 << 20);
BENCHMARK(OpenSslBlowfishCbcDecipher)->Arg(64 << 10)->Arg(4 << 20);
