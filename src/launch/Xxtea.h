#pragma once

#include <QByteArray>
#include <QList>

#include <array>
#include <optional>

namespace zel {

using TUint32Array = QList<quint32>;

// The corrected Block TEA over words in place (at least two words).
void XxteaEncryptWords(TUint32Array &words, const std::array<quint32, 4> &key);
void XxteaDecryptWords(TUint32Array &words, const std::array<quint32, 4> &key);

// Key bytes as four little-endian words, zero-extended.
std::array<quint32, 4> XxteaKey(QByteArrayView key);

// Data packed into little-endian words with its byte length as a last word, then enciphered;
// empty data gives an empty result.
QByteArray XxteaEncrypt(QByteArrayView data, QByteArrayView key);
// The reverse; nullopt when the length word does not fit the words.
std::optional<QByteArray> XxteaDecrypt(QByteArrayView cipher, QByteArrayView key);

} // namespace zel
