/*
 * Implements the pass-phrase Blowfish codec and its streaming decipherer. encipherWithIv writes
 * the IV, then uses 8-bit CFB for bodies under a block, plain CBC for whole blocks, or CBC with
 * the tail rule otherwise. decipher runs the text through one CryptoPackDecipherStream, which
 * takes the IV first, deciphers the CBC prefix as blocks arrive and keeps the remaining bytes for
 * finish(). The cv arrays decay to pointers, so each helper leaves the next chaining value in the
 * caller's block.
 */
#include "core/CryptoPack.h"

#include "core/ZelError.h"
#include "platform/AnsiCodec.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace zel {

namespace {

constexpr std::size_t kBlock = CryptoPack::kBlock;
// 56 bytes is the UTF-16LE size of 28 characters; longer pass phrases are hashed.
constexpr qsizetype kRawKeyLimit = 56;

const unsigned char *bytesOf(QByteArrayView v)
{
    return reinterpret_cast<const unsigned char *>(v.data());
}
unsigned char *bytesOf(QByteArray &v)
{
    return reinterpret_cast<unsigned char *>(v.data());
}

// Copies through 64-bit integers so the XOR works on unaligned byte pointers.
void xorBlock(unsigned char *target, const unsigned char *with)
{
    quint64 a;
    quint64 b;
    std::memcpy(&a, target, kBlock);
    std::memcpy(&b, with, kBlock);
    a ^= b;
    std::memcpy(target, &a, kBlock);
}

QByteArray utf16le(const QString &text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

QByteArray fromBase64(const QString &text)
{
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw ZelError(QStringLiteral("The cipher text is not Base64"));
    return *decoded;
}

// Body length → how many leading body bytes are plain CBC blocks; the rest is handled at the end.
qint64 cbcPrefixLength(qint64 bodyLength)
{
    // Example: 5 bytes give 0 (all CFB-8), 16 give 16 (all CBC), and 20 give 8, leaving one block
    // plus a 4-byte tail for the tail rule.
    if (bodyLength < qint64(kBlock))
        return 0;
    if (bodyLength % kBlock == 0)
        return bodyLength;
    return (bodyLength / kBlock - 1) * kBlock;
}

} // namespace

QByteArray CryptoPack::DeriveKey(const QString &passPhrase, KeyVariant variant)
{
    if (passPhrase.isEmpty())
        throw ZelError(QStringLiteral("The pass phrase is empty"));
    QByteArray key = utf16le(passPhrase);
    // Example: a 10-character phrase gives a 20-byte key used as is, while a 30-character one
    // gives 60 bytes and is hashed. Short phrases stay UTF-16LE whatever the variant.
    if (key.size() <= kRawKeyLimit)
        return key;
    if (variant == KeyVariant::Ansi)
        key = AnsiCodec::fromUnicode(passPhrase);
    return QCryptographicHash::hash(key, QCryptographicHash::Sha1);
}

CryptoPack::CryptoPack(const QString &passPhrase, KeyVariant variant)
    : CryptoPack(KeyTag{}, DeriveKey(passPhrase, variant))
{}

CryptoPack &CryptoPack::Shared(const QString &passPhrase, KeyVariant variant)
{
    // Never dropped: callers hold on to what they got while asking for another.
    thread_local std::map<std::pair<QString, KeyVariant>, std::unique_ptr<CryptoPack>> codecs;
    // Keyed by phrase and variant, so the two variants of one phrase get separate codecs; each
    // thread builds its own.
    std::unique_ptr<CryptoPack> &slot = codecs[{passPhrase, variant}];
    if (!slot)
        slot = std::make_unique<CryptoPack>(passPhrase, variant);
    return *slot;
}

CryptoPack::CryptoPack(KeyTag, const QByteArray &key)
    : m_encrypt(LegacyCipher::Algorithm::Blowfish, key, LegacyCipher::Direction::Encrypt),
      m_decrypt(LegacyCipher::Algorithm::Blowfish, key, LegacyCipher::Direction::Decrypt)
{}

void CryptoPack::cbcDecipher(const unsigned char *in, unsigned char *out, std::size_t length, Block cv)
{
    if (length == 0)
        return;
    // Unlike enciphering, CBC deciphering has no chain between block operations: run the
    // cipher over everything at once, then fold in the previous cipher blocks.
    m_decrypt.process(in, out, length);
    xorBlock(out, cv);
    for (std::size_t i = kBlock; i < length; i += kBlock)
        xorBlock(out + i, in + i - kBlock);
    // Leaves the last cipher block in cv so the next call continues the chain. The length must be
    // whole blocks, and in and out must not overlap, because the previous cipher blocks are read
    // from in after out is written.
    std::memcpy(cv, in + length - kBlock, kBlock);
}

void CryptoPack::cbcEncipher(const unsigned char *in, unsigned char *out, std::size_t length, Block cv)
{
    for (std::size_t i = 0; i < length; i += kBlock) {
        Block block;
        std::memcpy(block, in + i, kBlock);
        xorBlock(block, cv);
        m_encrypt.process(block, out + i, kBlock);
        // Each cipher block becomes the chaining value of the next, and the final one stays in the
        // caller's cv.
        std::memcpy(cv, out + i, kBlock);
    }
}

void CryptoPack::cfb8(const unsigned char *in, unsigned char *out, std::size_t length, const Block iv,
                      bool decipher)
{
    Block reg;
    std::memcpy(reg, iv, kBlock);
    for (std::size_t i = 0; i < length; ++i) {
        Block keystream;
        m_encrypt.process(reg, keystream, kBlock);
        // The shift register is always fed the cipher byte: the input when deciphering, the output
        // when enciphering.
        const unsigned char c = decipher ? in[i] : static_cast<unsigned char>(in[i] ^ keystream[0]);
        out[i] = static_cast<unsigned char>(in[i] ^ keystream[0]);
        std::memmove(reg, reg + 1, kBlock - 1);
        reg[kBlock - 1] = c;
    }
}

QByteArray CryptoPack::encipher(QByteArrayView plain)
{
    QByteArray iv(kBlock, Qt::Uninitialized);
    // RAND_bytes returns 1 only on success; any other result throws rather than using an unfilled
    // IV.
    if (RAND_bytes(bytesOf(iv), int(kBlock)) != 1)
        throw ZelError(QStringLiteral("No random bytes for the IV"));
    return encipherWithIv(plain, iv);
}

QByteArray CryptoPack::encipherWithIv(QByteArrayView plain, QByteArrayView iv)
{
    Q_ASSERT(iv.size() == qsizetype(kBlock));
    const std::size_t length = std::size_t(plain.size());
    // An empty plain text yields an empty result with no IV, which decipher turns back into empty.
    if (length == 0)
        return {};
    QByteArray cipher(qsizetype(kBlock + length), Qt::Uninitialized);
    std::memcpy(cipher.data(), iv.data(), kBlock);
    unsigned char *out = bytesOf(cipher) + kBlock;
    const unsigned char *in = bytesOf(plain);
    Block cv;
    std::memcpy(cv, iv.data(), kBlock);

    // Under one block there is no whole block for CBC, so CFB-8 from the IV keeps the output as
    // long as the input.
    if (length < kBlock) {
        cfb8(in, out, length, cv, false);
        return cipher;
    }
    const std::size_t r = length % kBlock;
    if (r == 0) {
        cbcEncipher(in, out, length, cv);
        return cipher;
    }
    // Tail rule: the last full block M is enciphered as usual, then the tail padded with M's
    // unused bytes is enciphered under the same chaining value; M's head travels last.
    const std::size_t head = length - r - kBlock;
    cbcEncipher(in, out, head, cv);
    Block m;
    std::memcpy(m, in + head, kBlock);
    xorBlock(m, cv);
    m_encrypt.process(m, m, kBlock);
    Block q;
    std::memcpy(q, in + head + kBlock, r);
    std::memcpy(q + r, m + r, kBlock - r);
    xorBlock(q, cv);
    m_encrypt.process(q, out + head, kBlock);
    std::memcpy(out + head + kBlock, m, r);
    return cipher;
}

QByteArray CryptoPack::decipher(QByteArrayView cipher)
{
    CryptoPackDecipherStream stream(*this, cipher.size());
    QByteArray plain = stream.update(cipher);
    plain.append(stream.finish());
    return plain;
}

QString CryptoPack::encipherString(const QString &text)
{
    return QString::fromLatin1(encipher(text.toUtf8()).toBase64());
}

QString CryptoPack::decipherString(const QString &base64)
{
    return QString::fromUtf8(decipher(fromBase64(base64)));
}

QString CryptoPack::encipherAnsiString(const QString &text)
{
    return QString::fromLatin1(encipher(AnsiCodec::fromUnicode(text)).toBase64());
}

QString CryptoPack::decipherAnsiString(const QString &base64)
{
    return AnsiCodec::toUnicode(decipher(fromBase64(base64)));
}

CryptoPackDecipherStream::CryptoPackDecipherStream(CryptoPack &pack, qint64 cipherLength)
    : m_pack(pack), m_cipherLength(cipherLength), m_remaining(cipherLength),
      m_cbcLeft(cbcPrefixLength(std::max<qint64>(cipherLength - qint64(kBlock), 0)))
{}

QByteArray CryptoPackDecipherStream::update(QByteArrayView chunk)
{
    if (chunk.size() > m_remaining)
        throw ZelError(QStringLiteral("The cipher text is longer than announced"));
    m_remaining -= chunk.size();
    const unsigned char *in = bytesOf(chunk);
    std::size_t n = std::size_t(chunk.size());
    auto take = [&](std::size_t want) {
        const std::size_t k = std::min(want, n);
        m_pending.append(reinterpret_cast<const char *>(in), qsizetype(k));
        in += k;
        n -= k;
    };

    if (!m_haveIv) {
        take(kBlock - std::size_t(m_pending.size()));
        if (m_pending.size() < qsizetype(kBlock))
            return {};
        std::memcpy(m_cv, m_pending.constData(), kBlock);
        m_pending.clear();
        m_haveIv = true;
    }

    QByteArray plain;
    // A partial block left by the previous chunk is completed first so blocks stay aligned.
    if (m_cbcLeft > 0 && !m_pending.isEmpty()) {
        take(kBlock - std::size_t(m_pending.size()));
        if (m_pending.size() < qsizetype(kBlock))
            return plain;
        plain.resize(kBlock);
        m_pack.cbcDecipher(bytesOf(m_pending), bytesOf(plain), kBlock, m_cv);
        m_pending.clear();
        m_cbcLeft -= kBlock;
    }
    if (m_cbcLeft > 0) {
        // Only whole blocks inside the CBC prefix are deciphered now; anything beyond them waits
        // in m_pending for finish().
        const std::size_t bulk = std::min<std::size_t>(n / kBlock * kBlock, std::size_t(m_cbcLeft));
        const qsizetype at = plain.size();
        plain.resize(at + qsizetype(bulk));
        m_pack.cbcDecipher(in, bytesOf(plain) + at, bulk, m_cv);
        in += bulk;
        n -= bulk;
        m_cbcLeft -= qint64(bulk);
    }
    take(n);
    return plain;
}

QByteArray CryptoPackDecipherStream::finish()
{
    if (m_remaining > 0)
        throw ZelError(QStringLiteral("The cipher text is truncated"));
    // Up to 8 bytes is at most an IV with no body, so there is nothing to decipher.
    if (m_cipherLength <= qint64(kBlock))
        return {};
    const std::size_t rest = std::size_t(m_pending.size());
    const unsigned char *in = bytesOf(m_pending);
    QByteArray plain(qsizetype(rest), Qt::Uninitialized);
    unsigned char *out = bytesOf(plain);
    // A body under one block was enciphered with CFB-8, and the chaining value is still the IV
    // here.
    if (m_cipherLength - qint64(kBlock) < qint64(kBlock)) {
        m_pack.cfb8(in, out, rest, m_cv, true);
    } else if (rest > 0) {
        // rest = X (one block) followed by the head H of the last full block.
        const std::size_t r = rest - kBlock;
        CryptoPack::Block q;
        m_pack.m_decrypt.process(in, q, kBlock);
        xorBlock(q, m_cv);
        CryptoPack::Block m;
        std::memcpy(m, in + kBlock, r);
        std::memcpy(m + r, q + r, kBlock - r);
        m_pack.m_decrypt.process(m, out, kBlock);
        xorBlock(out, m_cv);
        std::memcpy(out + kBlock, q, r);
    }
    m_pending.clear();
    return plain;
}

} // namespace zel
