/*
 * Checks CryptoPack against fixed vectors and round trips: how a pass phrase becomes a key, the
 * cipher texts, their Base64 and ANSI string forms, and the stream that deciphers in pieces. The
 * Blowfish block of LegacyCipher is checked on its own first. A non-empty cipher text here is an
 * 8-byte IV followed by a body exactly as long as the plain text, so every size check comes down
 * to the length plus 8.
 */
#include "core/CryptoPack.h"
#include "core/ZelError.h"

#include <QRandomGenerator>

#include "support/ErrorOf.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace zel;
using Variant = CryptoPack::KeyVariant;

namespace {

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// Bytes 0, 1, 2 and so on. The lengths used stay below 256, so no value repeats.
QByteArray counting(int length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        bytes[i] = char(i);
    return bytes;
}

// A fixed seed gives the same bytes on every run, so a failing length can be reproduced.
QByteArray randomBytes(qsizetype length, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray bytes(length, Qt::Uninitialized);
    for (auto &b : bytes)
        b = char(gen.bounded(256));
    return bytes;
}

// Fixed pass phrases of 36 characters shared by the tests below. That is longer than 28, so their
// keys come from the hashed form checked in PassPhraseBecomesKey.
const QString kInner = QStringLiteral("3B9E2A6C-F104-4D7B-9E35-C8A06B1D27F4");
const QString kOuter = QStringLiteral("E6A1F7B2-93D5-4C8A-B16E-7D2F0A94C3E5");

} // namespace

TEST(CryptoPack, BlowfishBlockIsStandard)
{
    LegacyCipher bf(LegacyCipher::Algorithm::Blowfish, QByteArrayLiteral("abcdefgh"),
                    LegacyCipher::Direction::Encrypt);
    unsigned char block[8];
    std::memcpy(block, "12345678", 8);
    // Input and output point at the same buffer, so the 8-byte block is enciphered in place.
    bf.process(block, block, 8);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(block), 8).toHex(), "ee69a226ed1c0939");
}

TEST(CryptoPack, PassPhraseBecomesKey)
{
    const struct {
        const char16_t *pass;
        Variant variant;
        const char *key;
    } cases[] = {
        {u"a", Variant::Ansi, "6100"},
        {u"abcd", Variant::Ansi, "6100620063006400"},
        {u"password", Variant::Utf16, "700061007300730077006f0072006400"},
        {u"Monkey's uncle", Variant::Ansi, "4d006f006e006b006500790027007300200075006e0063006c006500"},
        {u"P\u00e4ssw\u00f6rd", Variant::Ansi, "5000e400730073007700f60072006400"},
        {u"abcdefghijklmnopqrstuvwxyzAB", Variant::Ansi,
         "6100620063006400650066006700680069006a006b006c006d006e006f00700071007200730074007500760077"
         "0078007900"
         "7a0041004200"},
        {u"abcdefghijklmnopqrstuvwxyzABC", Variant::Ansi, "0074786f4b18984d6c198ff2e18ea8c982952b48"},
        {u"abcdefghijklmnopqrstuvwxyzABC", Variant::Utf16, "2896165e93a8409ff11164c60eaa7330712b0f04"},
    };
    for (const auto &c : cases) {
        const QString pass = QString::fromUtf16(c.pass);
        // Up to 28 characters, the key is the pass phrase's UTF-16 little-endian bytes, in both
        // variants; "a" gives 6100 and ä gives e400. At 29 characters, that is 58 bytes, the key
        // becomes a 20-byte value that differs between the variants.
        EXPECT_EQ(CryptoPack::DeriveKey(pass, c.variant).toHex(), QByteArray(c.key)) << pass.toStdString();
    }
    // An empty pass phrase throws instead of yielding an empty key.
    EXPECT_EQ(errorOf([] { CryptoPack::DeriveKey(QString(), Variant::Ansi); }),
              QStringLiteral("The pass phrase is empty"));
}

TEST(CryptoPack, BodyClassesMatchTheToolingsVectors)
{
    const struct {
        int length;
        const char *iv;
        const char *body;
    } cases[] = {
        {1, "3930000000000000", "36"},
        {3, "06c1211572dc0708", "aa4d23"},
        {7, "0fe82e968a503982", "d67031d7d57197"},
        {8, "a43b1930b2557308", "49efadafaeb6afa5"},
        {9, "d5d7795f67bef23a", "376f9e160c9d9ad150"},
        {12, "729b7615f8722ab8", "90898407509eb2413f439ba9"},
        {15, "0be150ee79f75630", "adb7ab7e39db1e4010e87aca6ccee2"},
        {16, "f00343437ac0f7d7", "09d7319852bc11c3f6a00a4a12493d2b"},
        {17, "31c16b9c38f9a2a3", "506f73e0f246102af62368508df51553fd"},
        {23, "9e444df13b9640a5", "806ea2b421808347533ca6a7ae65a76f33d28cdf05f223"},
        {24, "c77195975c2f6269", "9c1c17a0edb5b3a9e265e110c53cf69ca084230a29b65f6a"},
        {31, "fcb88915378653c7", "1162b5ac92246eabe5038b44c70f1dee0c6b45eda513625398a2667e4e4dfc"},
    };
    // The lengths cover bodies shorter than one 8-byte block, exact multiples of it, and every
    // kind of leftover after whole blocks.
    CryptoPack pack(QStringLiteral("password"));
    for (const auto &c : cases) {
        const QByteArray plain = counting(c.length);
        const QByteArray cipher = hex(c.iv) + hex(c.body);
        // The given IV is copied to the front unchanged. The body has the plain text's length,
        // with no padding.
        EXPECT_EQ(pack.encipherWithIv(plain, hex(c.iv)).toHex(), cipher.toHex()) << "length " << c.length;
        EXPECT_EQ(pack.decipher(cipher).toHex(), plain.toHex()) << "length " << c.length;
    }
    // Empty plain text gives an empty cipher text with no IV. A lone IV, or anything shorter than
    // one, deciphers to nothing.
    EXPECT_TRUE(pack.encipher(QByteArray()).isEmpty());
    EXPECT_TRUE(pack.decipher(hex("3930000000000000")).isEmpty());
    EXPECT_TRUE(pack.decipher(hex("39")).isEmpty());
}

TEST(CryptoPack, WholeCipherTextsAndKeyVariants)
{
    const struct {
        const char16_t *pass;
        Variant variant;
        QByteArray plain;
        const char *cipher;
    } cases[] = {
        {u"k", Variant::Ansi, "abc", "5f57ac09e437782231dd97"},
        {u"P\u00e4ssw\u00f6rd", Variant::Ansi, hex("4772fcdf6520617573204bf66c6e"),
         "09030000000000002d15e91a20b5262c1e147ebb36e4"},
        {u"Monkey's uncle", Variant::Ansi, "<config><server host=\"127.0.0.1\" port=\"8080\"/></config>",
         "b47cee40d4a61531592e84ec2c244e128385ad4c34c893f80a28d97aad277717523b81197dadf62357fc3d5450a687"
         "69f494bbac593012a342c3598cc6cc72"},
        {u"abcdefghijklmnopqrstuvwxyzABC", Variant::Ansi, "The quick brown fox jumps over the lazy dog",
         "96ffbe717d1dbe1018e7f73fa248f4e5f5ae84b1800dec645a72d23c1d3f6a24d738b03b1549448ac522fbbe746a5c"
         "43ed07a8"},
        {u"abcdefghijklmnopqrstuvwxyzABC", Variant::Utf16, "The quick brown fox jumps over the lazy dog",
         "96ffbe717d1dbe10284894f2a8c7606b4129c48baf4a378ceb52ee935ce266de47d632132c93d731b0ce492552b7a1"
         "dcf10e9b"},
    };
    for (const auto &c : cases) {
        CryptoPack pack(QString::fromUtf16(c.pass), c.variant);
        const QByteArray cipher = hex(c.cipher);
        EXPECT_EQ(pack.decipher(cipher), c.plain) << c.cipher;
        // The first 8 bytes of each cipher text are its IV, so enciphering with them must rebuild
        // the whole text. The two 29-character cases share that IV, so their bodies differ only
        // because of the variant's key.
        EXPECT_EQ(pack.encipherWithIv(c.plain, cipher.left(8)).toHex(), QByteArray(c.cipher));
    }
}

TEST(CryptoPack, StringForms)
{
    CryptoPack pack(QStringLiteral("password"));
    // decipherString takes Base64 text. decipherAnsiString takes the same kind of text and yields
    // the ANSI form.
    EXPECT_EQ(pack.decipherString(QStringLiteral("TYimlr0L+ib73/LvCg==")), QStringLiteral("Hello"));
    EXPECT_EQ(pack.decipherAnsiString(QStringLiteral("Q5ZGZNKINis9RnAIZdtcE0R7LJOevbGCJThs")),
              QStringLiteral("The quick brown fox"));
    for (const QString &text :
         {QString(), QStringLiteral("x"), QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0"),
          QStringLiteral("登陆器挑战")}) {
        // Each text, the empty one and the Chinese one included, must survive both string forms
        // unchanged.
        EXPECT_EQ(pack.decipherString(pack.encipherString(text)), text);
        EXPECT_EQ(pack.decipherAnsiString(pack.encipherAnsiString(text)), text);
    }
    EXPECT_EQ(errorOf([&] { pack.decipherString(QStringLiteral("not*base64")); }),
              QStringLiteral("The cipher text is not Base64"));
}

TEST(CryptoPack, RoundTripsEveryLengthClassUnderBothVariants)
{
    for (Variant variant : {Variant::Ansi, Variant::Utf16}) {
        CryptoPack pack(kInner, variant);
        for (qsizetype length : {0, 1, 7, 8, 9, 1696, 1704, 3 * 1024 * 1024 + 5}) {
            const QByteArray plain = randomBytes(length, quint32(length));
            const QByteArray cipher = pack.encipher(plain);
            // 0 stays 0, and any other length grows by exactly the 8-byte IV. 1696 and 1704 are
            // the inner and outer sizes of the layered record below.
            ASSERT_EQ(cipher.size(), length == 0 ? 0 : length + 8);
            EXPECT_EQ(pack.decipher(cipher), plain) << "length " << length;
        }
    }
    // Fresh IVs: the same plain text never enciphers the same way twice.
    CryptoPack pack(kInner);
    // Each call draws a new IV, so two cipher texts of one plain text differ.
    EXPECT_NE(pack.encipher("same text"), pack.encipher("same text"));
}

TEST(CryptoPack, LayeredRecordAndWrongPassPhrase)
{
    const QByteArray record = randomBytes(1696, 7);
    CryptoPack inner(kInner);
    CryptoPack outer(kOuter);
    const QByteArray once = inner.encipher(record);
    const QByteArray twice = outer.encipher(once);
    EXPECT_EQ(once.size(), 1704);
    // Each layer adds its own 8-byte IV: 1696 becomes 1704, then 1712.
    EXPECT_EQ(twice.size(), 1712);
    EXPECT_EQ(inner.decipher(outer.decipher(twice)), record);

    // A wrong pass phrase raises no error. It yields other bytes of the input's length minus 8.
    const QByteArray wrong = inner.decipher(twice);
    EXPECT_EQ(wrong.size(), 1704);
    EXPECT_NE(wrong, once);
    // The same pass phrase under the other variant also fails to restore the record, because the
    // phrase is long enough that the variants' keys differ.
    EXPECT_NE(CryptoPack(kInner, Variant::Utf16).decipher(once), record);
}

TEST(CryptoPack, StreamInPiecesEqualsWholeAndChecksLength)
{
    CryptoPack pack(kOuter);
    for (qsizetype length : {0, 3, 8, 9, 16, 23, 100, 4099}) {
        const QByteArray plain = randomBytes(length, 11);
        const QByteArray cipher = pack.encipher(plain);
        for (qsizetype piece : {1, 3, 7, 8, 9, 64}) {
            // The stream is told the whole cipher size up front, which is how it checks both the
            // ends below.
            CryptoPackDecipherStream stream(pack, cipher.size());
            QByteArray out;
            // Pieces of 1, 3, 7 and 9 bytes split the 8-byte IV and the blocks at every offset. 64
            // spans many blocks at once.
            for (qsizetype at = 0; at < cipher.size(); at += piece)
                out += stream.update(cipher.mid(at, piece));
            // finish returns whatever update held back, so the joined output must equal the
            // one-shot decipher.
            out += stream.finish();
            EXPECT_EQ(out, plain) << "length " << length << " piece " << piece;
        }
    }

    const QByteArray cipher = pack.encipher(randomBytes(100, 3));
    CryptoPackDecipherStream truncated(pack, cipher.size());
    truncated.update(cipher.left(90));
    // 90 of the announced 108 bytes arrived, so finish throws.
    EXPECT_EQ(errorOf([&] { truncated.finish(); }), QStringLiteral("The cipher text is truncated"));

    CryptoPackDecipherStream tooLong(pack, 50);
    // 108 bytes exceed the 50 announced, so update throws as soon as it is given them.
    EXPECT_EQ(errorOf([&] { tooLong.update(cipher); }),
              QStringLiteral("The cipher text is longer than announced"));
}
