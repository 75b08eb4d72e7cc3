#pragma once

#include "core/LegacyCipher.h"

#include <QByteArray>
#include <QString>

namespace zel {

// The publisher tooling's password-keyed codec: Blowfish-CBC behind a stream-to-block
// adapter. Output is an 8-byte IV followed by a body exactly as long as the plain text;
// inputs shorter than a block use 8-bit CFB, a partial last block uses the codec's own tail
// rule. There is no integrity check: a wrong pass phrase yields garbage, so readers must
// validate what they decipher.
class CryptoPack {
public:
    // How a pass phrase longer than 28 characters becomes a key: SHA-1 of its ANSI bytes
    // (current tooling) or of its UTF-16LE bytes (older tooling). Shorter ones are used raw.
    enum class KeyVariant { Ansi, Utf16 };

    // Throws ZelError for an empty pass phrase or when Blowfish is unavailable.
    explicit CryptoPack(const QString &passPhrase, KeyVariant variant = KeyVariant::Ansi);

    static QByteArray DeriveKey(const QString &passPhrase, KeyVariant variant);
    // A codec for the pass phrase kept by the calling thread for its whole life: a key schedule
    // costs more than most texts, and the launcher's pass phrases are few and fixed.
    static CryptoPack &Shared(const QString &passPhrase, KeyVariant variant = KeyVariant::Ansi);

    // A fresh random IV for every call.
    QByteArray encipher(QByteArrayView plain);
    // Reproducible output for a given IV (8 bytes).
    QByteArray encipherWithIv(QByteArrayView plain, QByteArrayView iv);
    // Anything up to 8 bytes deciphers to nothing.
    QByteArray decipher(QByteArrayView cipher);

    // String forms: the cipher text travels as Base64. decipher… throws ZelError when the
    // text is not Base64.
    QString encipherString(const QString &text);
    QString decipherString(const QString &base64);
    QString encipherAnsiString(const QString &text);
    QString decipherAnsiString(const QString &base64);

    static constexpr qsizetype kBlock = 8;

private:
    friend class CryptoPackDecipherStream;

    struct KeyTag {};
    CryptoPack(KeyTag, const QByteArray &key);

    using Block = unsigned char[kBlock];
    void cbcDecipher(const unsigned char *in, unsigned char *out, std::size_t length, Block cv);
    void cbcEncipher(const unsigned char *in, unsigned char *out, std::size_t length, Block cv);
    void cfb8(const unsigned char *in, unsigned char *out, std::size_t length, const Block iv, bool decipher);

    LegacyCipher m_encrypt;
    LegacyCipher m_decrypt;
};

// Deciphers a cipher text of known length that arrives in pieces, so large streams need not
// be held whole. Output may lag the input by up to two blocks.
class CryptoPackDecipherStream {
public:
    CryptoPackDecipherStream(CryptoPack &pack, qint64 cipherLength);

    // Throws ZelError when more bytes arrive than were announced.
    QByteArray update(QByteArrayView chunk);
    // Throws ZelError when fewer bytes arrived than were announced.
    QByteArray finish();

private:
    CryptoPack &m_pack;
    qint64 m_cipherLength;
    qint64 m_remaining;
    qint64 m_cbcLeft = 0;
    bool m_haveIv = false;
    CryptoPack::Block m_cv = {};
    QByteArray m_pending;
};

} // namespace zel
