/*
 * Encodes gate messages. A TDefaultMessage is laid out as little-endian bytes and zero-padded to
 * 32. It is then enciphered with AES-128 in ECB mode, with no padding, under a key taken from the
 * coder's pass word, and written as six-bit text in a custom alphabet; decoding reverses these
 * steps. The coder keeps one encrypt and one decrypt context, rebuilt only when the pass word
 * changes, and ApplyServerKey may swap the pass word after deciphering a server key.
 */
#include "gate/MessageCodec.h"

#include "core/CryptoPack.h"
#include "core/Deployment.h"
#include "core/ZelError.h"
#include "platform/AnsiCodec.h"

#include <QtEndian>

#include <openssl/evp.h>

namespace zel {

namespace {

// Each symbol's index is its six-bit value; '=' marks bytes that are missing.
constexpr char kAlphabet[] = "<>ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz~[]&^|?@{}";
constexpr int kFill = 64;
constexpr qsizetype kCipherSize = 32;

int sixBitValue(char c)
{
    if (c == '=')
        return kFill;
    // strchr also finds the terminating null, hence the separate check on '\0'. Characters outside
    // the alphabet decode as 0.
    const char *at = std::strchr(kAlphabet, c);
    // Outside the alphabet: whatever bits; zero keeps it defined.
    return at != nullptr && c != '\0' ? int(at - kAlphabet) : 0;
}

evp_cipher_ctx_st *aesContext(const QByteArray &key, bool encrypt)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr
        || EVP_CipherInit_ex2(ctx, EVP_aes_128_ecb(),
                              reinterpret_cast<const unsigned char *>(key.constData()), nullptr,
                              encrypt ? 1 : 0, nullptr)
               != 1) {
        EVP_CIPHER_CTX_free(ctx);
        throw ZelError(QStringLiteral("AES-128 is not available"));
    }
    // With padding off, the input must be a whole number of 16-byte blocks; the 32 bytes used
    // throughout are two blocks.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    return ctx;
}

QByteArray runAes(evp_cipher_ctx_st *ctx, QByteArray data)
{
    int written = 0;
    auto *bytes = reinterpret_cast<unsigned char *>(data.data());
    // Works in place on the copy taken by value, and one update call handles both blocks.
    EVP_CipherUpdate(ctx, bytes, &written, bytes, int(data.size()));
    return data;
}

} // namespace

QByteArray TDefaultMessage::ToBytes() const
{
    QByteArray bytes(kSize, '\0');
    // Recog fills bytes 0 to 3 and the four 16-bit fields bytes 4 to 11; any bytes after those
    // stay zero.
    qToLittleEndian(Recog, bytes.data());
    qToLittleEndian(Ident, bytes.data() + 4);
    qToLittleEndian(Param, bytes.data() + 6);
    qToLittleEndian(Tag, bytes.data() + 8);
    qToLittleEndian(Series, bytes.data() + 10);
    return bytes;
}

TDefaultMessage TDefaultMessage::FromBytes(QByteArrayView b)
{
    Q_ASSERT(b.size() >= kSize);
    TDefaultMessage m;
    m.Recog = qFromLittleEndian<qint32>(b.data());
    m.Ident = qFromLittleEndian<quint16>(b.data() + 4);
    m.Param = qFromLittleEndian<quint16>(b.data() + 6);
    m.Tag = qFromLittleEndian<quint16>(b.data() + 8);
    m.Series = qFromLittleEndian<quint16>(b.data() + 10);
    return m;
}

QByteArray SixBitEncode(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        // Example: 32 bytes make ten full groups plus one group of two bytes, giving 44 characters
        // that end in one '='.
        const qsizetype n = std::min<qsizetype>(3, bytes.size() - i);
        const uchar b0 = uchar(bytes[i]);
        const uchar b1 = n > 1 ? uchar(bytes[i + 1]) : 0;
        const uchar b2 = n > 2 ? uchar(bytes[i + 2]) : 0;
        out += kAlphabet[b0 >> 2];
        out += kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out += n > 1 ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
        out += n > 2 ? kAlphabet[b2 & 63] : '=';
    }
    return out;
}

QByteArray SixBitDecode(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size() / 4 * 3);
    int group[4];
    int have = 0;
    for (char c : text) {
        // Line breaks are skipped, and a trailing group of fewer than four characters yields
        // nothing.
        if (c == '\r' || c == '\n')
            continue;
        group[have++] = sixBitValue(c);
        if (have < 4)
            continue;
        have = 0;
        out += char(((group[0] & 63) << 2) | ((group[1] & 48) >> 4));
        // A '=' in third place keeps one byte of the group, and a '=' in fourth place keeps two;
        // 44 characters ending in '=' give back exactly 32 bytes.
        if (group[2] != kFill)
            out += char(((group[1] & 15) << 4) | ((group[2] & 60) >> 2));
        if (group[2] != kFill && group[3] != kFill)
            out += char(((group[2] & 3) << 6) | (group[3] & 63));
    }
    return out;
}

QByteArray SixBitEncodeText(const QString &text)
{
    return text.isEmpty() ? QByteArray() : SixBitEncode(text.toUtf8());
}

QString SixBitDecodeText(QByteArrayView text)
{
    return text.isEmpty() ? QString() : QString::fromUtf8(SixBitDecode(text));
}

TMessageCoder::TMessageCoder(const QByteArray &passWord)
{
    SetPassWord(passWord);
}

TMessageCoder::~TMessageCoder()
{
    EVP_CIPHER_CTX_free(m_encrypt);
    EVP_CIPHER_CTX_free(m_decrypt);
}

void TMessageCoder::SetPassWord(const QByteArray &value)
{
    // The same pass word with contexts already built needs no rebuild.
    if (m_encrypt != nullptr && value == FPassWord)
        return;
    FPassWord = value;
    // The key is the first 16 bytes of the pass word, padded with zero bytes when it is shorter.
    const QByteArray key = value.left(16).leftJustified(16, '\0');
    EVP_CIPHER_CTX_free(m_encrypt);
    EVP_CIPHER_CTX_free(m_decrypt);
    // The pointers are cleared before the rebuild, so a throw from aesContext leaves no freed
    // context for the destructor to free a second time.
    m_encrypt = nullptr;
    m_decrypt = nullptr;
    m_encrypt = aesContext(key, true);
    m_decrypt = aesContext(key, false);
    // Counts the rebuilds of both contexts.
    ++m_keyBuilds;
}

TDefaultMessage TMessageCoder::DecodeMessage(QByteArrayView value) const
{
    // The decoded bytes are cut to 32 or zero-padded to 32, so input of any length yields a
    // message.
    QByteArray buffer = SixBitDecode(value).left(kCipherSize);
    buffer = buffer.leftJustified(kCipherSize, '\0');
    return TDefaultMessage::FromBytes(runAes(m_decrypt, buffer));
}

QByteArray TMessageCoder::EncodeMessage(const TDefaultMessage &message) const
{
    const QByteArray plain = message.ToBytes().leftJustified(kCipherSize, '\0');
    return SixBitEncode(runAes(m_encrypt, plain));
}

std::unique_ptr<TMessageCoder> CreateMessageCoder(const Deployment &deployment)
{
    // The deployment's pass phrase is taken as Latin-1 bytes.
    return std::make_unique<TMessageCoder>(deployment.gateMessagePassPhrase.toLatin1());
}

void ApplyServerKey(TMessageCoder &coder, const QString &key, const Deployment &deployment)
{
    // An empty key, a key that does not decipher, or one that deciphers to empty text leaves the
    // coder's pass word as it was.
    if (key.isEmpty())
        return;
    QString passWord;
    try {
        passWord = CryptoPack::Shared(deployment.gateKeyPassPhrase).decipherString(key);
    } catch (const ZelError &) {
        return;
    }
    if (!passWord.isEmpty())
        coder.SetPassWord(AnsiCodec::fromUnicode(passWord));
}

} // namespace zel
