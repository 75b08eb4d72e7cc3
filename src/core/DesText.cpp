/*
 * Text is turned into ANSI bytes and passed from EncryptStrToHex to DesEncryptStr, which pads it
 * and runs the LegacyCipher over the whole buffer in place. DecryptStrFromHex reverses this:
 * HexToInt turns each digit pair back into a byte, DesDecryptStr deciphers the bytes and strips
 * the padding. Before every run the key is cut or zero-filled to exactly one block.
 */
#include "core/DesText.h"

#include "core/Hex.h"
#include "core/LegacyCipher.h"
#include "core/ZelError.h"
#include "platform/AnsiCodec.h"

namespace zel {

namespace {

constexpr qsizetype kBlock = LegacyCipher::kBlockSize;

// Keys longer than a block are cut and shorter ones are zero-filled, so "abc" becomes "abc"
// followed by five zero bytes.
QByteArray desKey(const QByteArray &key)
{
    QByteArray k = key.left(kBlock);
    k.append(kBlock - k.size(), '\0');
    return k;
}

QByteArray runDes(QByteArray data, const QByteArray &key, LegacyCipher::Direction direction)
{
    LegacyCipher des(LegacyCipher::Algorithm::Des, desKey(key), direction);
    auto *bytes = reinterpret_cast<unsigned char *>(data.data());
    des.process(bytes, bytes, static_cast<std::size_t>(data.size()));
    return data;
}

} // namespace

QByteArray DesEncryptStr(const QByteArray &text, const QByteArray &key)
{
    if (!text.isEmpty() && text.back() == '\0')
        throw ZelError(QStringLiteral("Error: the last char is NULL char."));
    // The pad is always 1 to kBlock bytes, each holding the pad length. A 5-byte text gets three
    // bytes of 3, while an 8-byte or empty text gets a full block of 8s.
    const qsizetype pad = kBlock - text.size() % kBlock;
    QByteArray padded = text;
    padded.append(pad, static_cast<char>(pad));
    return runDes(std::move(padded), key, LegacyCipher::Direction::Encrypt);
}

QByteArray DesDecryptStr(const QByteArray &data, const QByteArray &key)
{
    QByteArray plain =
        runDes(data.left(data.size() - data.size() % kBlock), key, LegacyCipher::Direction::Decrypt);
    // Strips both pad bytes and zero bytes. This is why DesEncryptStr refuses a text that ends in
    // a zero byte: that byte would not survive the round trip.
    while (!plain.isEmpty() && static_cast<unsigned char>(plain.back()) <= 8)
        plain.chop(1);
    return plain;
}

int HexToInt(QStringView digits)
{
    unsigned value = 0;
    for (QChar c : digits) {
        const int digit = HexDigit(c.unicode());
        if (digit < 0)
            throw ZelError(QStringLiteral("Error: not a Hex String"));
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<int>(value);
}

QString EncryptStrToHex(const QString &text, const QString &key)
{
    const QByteArray cipher = DesEncryptStr(AnsiCodec::fromUnicode(text), AnsiCodec::fromUnicode(key));
    return QString::fromLatin1(cipher.toHex().toUpper());
}

QString DecryptStrFromHex(const QString &hexText, const QString &key)
{
    QByteArray data;
    data.reserve(hexText.size() / 2);
    // Reads digits in pairs, so a last unpaired digit is ignored.
    for (qsizetype i = 0; i + 1 < hexText.size(); i += 2)
        data.append(static_cast<char>(HexToInt(QStringView(hexText).sliced(i, 2))));
    return AnsiCodec::toUnicode(DesDecryptStr(data, AnsiCodec::fromUnicode(key)));
}

} // namespace zel
