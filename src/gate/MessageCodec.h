#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct evp_cipher_ctx_st;

namespace zel {

struct Deployment;

// The gate protocol's 12-byte message header.
struct TDefaultMessage {
    qint32 Recog = 0;
    quint16 Ident = 0;
    quint16 Param = 0;
    quint16 Tag = 0;
    quint16 Series = 0;

    bool operator==(const TDefaultMessage &) const = default;
    static constexpr qsizetype kSize = 12;
    QByteArray ToBytes() const;
    static TDefaultMessage FromBytes(QByteArrayView twelveBytes);
};

// The gate's six-bit text encoding: three bytes become four characters of its own alphabet,
// "=" fills the last group.
QByteArray SixBitEncode(QByteArrayView bytes);
// Line breaks are skipped; characters outside the alphabet are not rejected.
QByteArray SixBitDecode(QByteArrayView text);
QByteArray SixBitEncodeText(const QString &text); // the text's UTF-8 bytes, encoded
QString SixBitDecodeText(QByteArrayView text);    // decoded bytes taken as UTF-8

// Deciphers gate headers: 32 bytes (two AES-128 blocks, no chaining) written as 44 characters.
// The key is the first 16 bytes of the pass phrase, zero-filled.
class TMessageCoder {
public:
    explicit TMessageCoder(const QByteArray &passWord);
    ~TMessageCoder();
    TMessageCoder(const TMessageCoder &) = delete;
    TMessageCoder &operator=(const TMessageCoder &) = delete;

    const QByteArray &PassWord() const { return FPassWord; }
    // Builds the key schedules, unless the pass phrase is the current one.
    void SetPassWord(const QByteArray &value);
    TDefaultMessage DecodeMessage(QByteArrayView value) const;
    // The gate's side: the header enciphered and written as 44 characters.
    QByteArray EncodeMessage(const TDefaultMessage &message) const;

    // How often the key schedules were built (a pass phrase set twice builds once).
    int keyBuilds() const { return m_keyBuilds; }

private:
    QByteArray FPassWord;
    evp_cipher_ctx_st *m_encrypt = nullptr;
    evp_cipher_ctx_st *m_decrypt = nullptr;
    int m_keyBuilds = 0;
};

// The process's coder with the deployment's built-in pass phrase.
std::unique_ptr<TMessageCoder> CreateMessageCoder(const Deployment &deployment);

// A server's own key, a crypto-pack Base64 cipher text under the deployment's key pass phrase,
// becomes the coder's pass phrase; an empty or unreadable key leaves it as it is.
void ApplyServerKey(TMessageCoder &coder, const QString &key, const Deployment &deployment);

} // namespace zel
