/*
 * Implements the corrected Block TEA cipher over 32-bit words, plus a byte wrapper around it.
 * XxteaEncrypt packs bytes little-endian, appends the byte length as a final word, and enciphers
 * all the words with the four-word key from XxteaKey. XxteaDecrypt reverses the rounds and accepts
 * the result only when the length word points into the last data word.
 */
#include "launch/Xxtea.h"

#include <QtEndian>

namespace zel {

namespace {

constexpr quint32 kDelta = 0x9E3779B9;

quint32 mx(quint32 sum, quint32 y, quint32 z, quint32 p, quint32 e, const std::array<quint32, 4> &k)
{
    // p and e together pick one of the four key words, so neighbouring words and successive rounds
    // draw on different key words.
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

} // namespace

void XxteaEncryptWords(TUint32Array &v, const std::array<quint32, 4> &key)
{
    const quint32 n = quint32(v.size());
    if (n < 2)
        return;
    // Fewer words get more rounds: 2 words run 32 rounds, 4 words run 19, and 53 or more words run
    // only 6.
    quint32 rounds = 6 + 52 / n;
    quint32 sum = 0;
    // z carries the word just updated, starting from the last word. Each word therefore mixes in
    // its new predecessor and its old successor.
    quint32 z = v[n - 1];
    while (rounds-- > 0) {
        sum += kDelta;
        const quint32 e = (sum >> 2) & 3;
        for (quint32 p = 0; p < n; ++p) {
            const quint32 y = v[(p + 1) % n];
            z = v[p] += mx(sum, y, z, p, e, key);
        }
    }
}

void XxteaDecryptWords(TUint32Array &v, const std::array<quint32, 4> &key)
{
    const quint32 n = quint32(v.size());
    if (n < 2)
        return;
    const quint32 rounds = 6 + 52 / n;
    // The sum starts where encryption left it: rounds times the constant, modulo 2^32. Words are
    // then undone from last to first.
    quint32 sum = rounds * kDelta;
    quint32 y = v[0];
    for (quint32 r = 0; r < rounds; ++r) {
        const quint32 e = (sum >> 2) & 3;
        for (quint32 p = n; p-- > 0;) {
            const quint32 z = v[(p + n - 1) % n];
            y = v[p] -= mx(sum, y, z, p, e, key);
        }
        sum -= kDelta;
    }
}

std::array<quint32, 4> XxteaKey(QByteArrayView key)
{
    std::array<quint32, 4> words{};
    const QByteArray padded =
        key.first(std::min<qsizetype>(key.size(), 16)).toByteArray().leftJustified(16, '\0');
    for (int i = 0; i < 4; ++i)
        words[i] = qFromLittleEndian<quint32>(padded.constData() + 4 * i);
    return words;
}

QByteArray XxteaEncrypt(QByteArrayView data, QByteArrayView key)
{
    if (data.isEmpty())
        return {};
    // Ten bytes give three data words, padded with two zero bytes, plus the length word 10, so the
    // cipher text is 16 bytes. Non-empty data always yields the two words the cipher needs.
    const qsizetype dataWords = (data.size() + 3) / 4;
    const QByteArray padded = data.toByteArray().leftJustified(dataWords * 4, '\0');
    TUint32Array words(dataWords + 1);
    for (qsizetype i = 0; i < dataWords; ++i)
        words[i] = qFromLittleEndian<quint32>(padded.constData() + 4 * i);
    words[dataWords] = quint32(data.size());
    XxteaEncryptWords(words, XxteaKey(key));
    QByteArray out(words.size() * 4, Qt::Uninitialized);
    for (qsizetype i = 0; i < words.size(); ++i)
        qToLittleEndian(words[i], out.data() + 4 * i);
    return out;
}

std::optional<QByteArray> XxteaDecrypt(QByteArrayView cipher, QByteArrayView key)
{
    if (cipher.size() % 4 != 0 || cipher.size() < 8)
        return std::nullopt;
    TUint32Array words(cipher.size() / 4);
    for (qsizetype i = 0; i < words.size(); ++i)
        words[i] = qFromLittleEndian<quint32>(cipher.data() + 4 * i);
    XxteaDecryptWords(words, XxteaKey(key));
    const quint32 length = words.back();
    const qsizetype capacity = (words.size() - 1) * 4;
    // The length must fall within the last data word. With four words the capacity is 12, so only
    // lengths 9 to 12 pass; anything else points to a different key or altered cipher text.
    if (length > quint32(capacity) || qsizetype(length) <= capacity - 4)
        return std::nullopt;
    QByteArray plain(capacity, Qt::Uninitialized);
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
        qToLittleEndian(words[i], plain.data() + 4 * i);
    plain.truncate(length);
    return plain;
}

} // namespace zel
