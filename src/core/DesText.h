#pragma once

#include <QByteArray>
#include <QString>

namespace zel {

// The text cipher that protects remembered passwords: single DES in ECB mode over the text's
// ANSI bytes with its own padding, carried as upper-case hexadecimal digits.

// Throws ZelError "Error: the last char is NULL char." for a text ending in a zero byte.
QByteArray DesEncryptStr(const QByteArray &text, const QByteArray &key);
// Deciphers whole blocks only and strips trailing bytes of value 0 to 8.
QByteArray DesDecryptStr(const QByteArray &data, const QByteArray &key);
// Throws ZelError "Error: not a Hex String" for anything but hexadecimal digits.
int HexToInt(QStringView digits);

QString EncryptStrToHex(const QString &text, const QString &key);
QString DecryptStrFromHex(const QString &hexText, const QString &key);

} // namespace zel
