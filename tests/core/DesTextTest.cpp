/*
 * Checks the DES block primitive against known answers. It then checks EncryptStrToHex and
 * DecryptStrFromHex: their padding, their hex form, how they fit the key to 8 bytes, the bytes
 * lost at the end on a round trip, and the messages thrown for bad hex and for a trailing zero
 * char.
 */
#include "core/DesText.h"
#include "core/LegacyCipher.h"
#include "core/ZelError.h"

#include "support/ErrorOf.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace zel;

namespace {

// Enciphers each 8-byte block of the hex input on its own, in place, and returns uppercase hex to
// match the expected strings.
QByteArray desBlock(const char *keyHex, const char *plainHex)
{
    LegacyCipher des(LegacyCipher::Algorithm::Des, QByteArray::fromHex(keyHex),
                     LegacyCipher::Direction::Encrypt);
    QByteArray block = QByteArray::fromHex(plainHex);
    auto *p = reinterpret_cast<unsigned char *>(block.data());
    des.process(p, p, std::size_t(block.size()));
    return block.toHex().toUpper();
}

} // namespace

TEST(DesText, EcbPrimitiveMatchesKnownAnswers)
{
    EXPECT_EQ(desBlock("133457799BBCDFF1", "0123456789ABCDEF"), "85E813540F0AB405");
    EXPECT_EQ(desBlock("0E329232EA6D0D73", "8787878787878787"), "0000000000000000");
    EXPECT_EQ(desBlock("0123456789ABCDEF", "4EF5002BC94295D4"), "3FA40E8A984D4815");
}

TEST(DesText, PaddingAndHexForm)
{
    const QString key = QStringLiteral("key");
    // A whole block of 8s: what the empty text becomes, and what follows an 8-byte text.
    const QString fullPad = QStringLiteral("A07F066E1882C4A1");
    EXPECT_EQ(EncryptStrToHex(QString(), key), fullPad);
    // Six bytes plus padding fill one block, so the result is 16 hex digits.
    EXPECT_EQ(EncryptStrToHex(QStringLiteral("123456"), key), QStringLiteral("F5CB455E486284E6"));

    const QString eight = EncryptStrToHex(QStringLiteral("12345678"), key);
    ASSERT_EQ(eight.size(), 32);
    // Blocks are enciphered independently under one key. The padding block after an 8-byte text is
    // therefore the same as the empty text's whole cipher.
    EXPECT_EQ(eight.right(16), fullPad);

    EXPECT_EQ(DecryptStrFromHex(fullPad, key), QString());
    EXPECT_EQ(DecryptStrFromHex(eight, key), QStringLiteral("12345678"));
    // Lowercase digits are read as well.
    EXPECT_EQ(DecryptStrFromHex(QStringLiteral("f5cb455e486284e6"), key), QStringLiteral("123456"));
    // An odd last digit is ignored, as is a trailing partial block.
    EXPECT_EQ(DecryptStrFromHex(QStringLiteral("F5CB455E486284E6F"), key), QStringLiteral("123456"));
    EXPECT_EQ(DecryptStrFromHex(QStringLiteral("F5CB455E486284E6A07F"), key), QStringLiteral("123456"));
}

TEST(DesText, KeyIsZeroFilledOrCutToEightBytes)
{
    const QString text = QStringLiteral("secret pass");
    // A 2-character key behaves like the same key filled up to 8 with zero chars.
    EXPECT_EQ(EncryptStrToHex(text, QStringLiteral("ab")),
              EncryptStrToHex(text, QString::fromUtf16(u"ab\0\0\0\0\0\0", 8)));
    // Key characters past the eighth are dropped.
    EXPECT_EQ(EncryptStrToHex(text, QStringLiteral("abcdefghXYZ")),
              EncryptStrToHex(text, QStringLiteral("abcdefgh")));
    // "h" and "j" differ outside the parity bit, which DES ignores.
    EXPECT_NE(EncryptStrToHex(text, QStringLiteral("abcdefgh")),
              EncryptStrToHex(text, QStringLiteral("abcdefgj")));
}

TEST(DesText, RoundTripsAnsiTextAndLosesTrailingSmallBytes)
{
    const QString key = QStringLiteral("默认账号");
    for (const QString &text : {QStringLiteral("a"), QStringLiteral("密码Password1"),
                                QStringLiteral("exactly8"), QStringLiteral("0123456789abcdefX")})
        EXPECT_EQ(DecryptStrFromHex(EncryptStrToHex(text, key), key), text) << text.toStdString();

    const QString endsInSmallBytes = QStringLiteral("pw") + QChar(3) + QChar(8);
    // Trailing bytes with small values are taken for padding when decrypting. So "pw" followed by
    // chars 3 and 8 comes back as just "pw".
    EXPECT_EQ(DecryptStrFromHex(EncryptStrToHex(endsInSmallBytes, key), key), QStringLiteral("pw"));
}

TEST(DesText, ErrorsCarryTheirMessages)
{
    const QString notHex = QStringLiteral("Error: not a Hex String");
    EXPECT_EQ(errorOf([] { DecryptStrFromHex(QStringLiteral("F5CB455E48628XE6"), QStringLiteral("k")); }),
              notHex);
    // Full-width digits are rejected, although Unicode counts them as digits.
    EXPECT_EQ(errorOf([] { DecryptStrFromHex(QStringLiteral("\uFF10\uFF11"), QStringLiteral("k")); }),
              notHex);
    EXPECT_EQ(errorOf([] { HexToInt(u"1g"); }), notHex);
    EXPECT_EQ(HexToInt(u"fF"), 255);
    // An empty string converts to 0 and does not throw.
    EXPECT_EQ(HexToInt(u""), 0);

    // A zero char as the last character throws.
    EXPECT_EQ(errorOf([] { EncryptStrToHex(QString::fromUtf16(u"ab\0", 3), QStringLiteral("k")); }),
              QStringLiteral("Error: the last char is NULL char."));
    // A zero byte inside the text is allowed.
    EXPECT_EQ(errorOf([] { EncryptStrToHex(QString::fromUtf16(u"a\0b", 3), QStringLiteral("k")); }),
              QString());
}
