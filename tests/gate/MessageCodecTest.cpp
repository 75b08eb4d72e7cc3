/*
 * Pins the gate message codec: the six-bit text encoding and its round trips, the AES-128 cipher
 * of message headers, how pass phrases and server keys set the coder's key, and the challenge
 * exchange between gate and launcher. The known-answer vectors come from outside this code base,
 * so a change that keeps round trips working but alters the bytes on the wire still fails here.
 */
#include "gate/MessageCodec.h"
#include "core/CryptoPack.h"
#include "core/Deployment.h"
#include "gate/Challenge.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace zel;

TEST(MessageCodec, SixBitEncoding)
{
    // Three bytes make four characters with no padding; one or two bytes still take four
    // characters, padded with '=', as the next two checks show.
    EXPECT_EQ(SixBitEncode(QByteArray(3, '\0')), QByteArray("<<<<"));
    EXPECT_EQ(SixBitEncode(QByteArray(1, '\xFF')), QByteArray("}u=="));
    EXPECT_EQ(SixBitEncode(QByteArray("\x01\x02")), QByteArray("<OG="));
    // 32 bytes are ten full three-byte groups plus two left over, so 11 groups of four characters
    // give 44, the last one padded.
    EXPECT_EQ(SixBitEncode(QByteArray(32, '\x5A')).size(), 44);
    EXPECT_TRUE(SixBitEncode(QByteArray(32, '\x5A')).endsWith("=")
                && !SixBitEncode(QByteArray(32, 'x')).endsWith("=="));
    EXPECT_EQ(SixBitDecode("}u=="), QByteArray(1, '\xFF'));
    // The CR LF inside the text is skipped by the decoder.
    EXPECT_EQ(SixBitDecode("<O\r\nG="), QByteArray("\x01\x02"));
    // Lengths around the three-byte boundaries (0 to 3, 31 to 33) cover each padding case.
    for (int length : {0, 1, 2, 3, 31, 32, 33}) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            bytes[i] = char(i * 37 + 11);
        EXPECT_EQ(SixBitDecode(SixBitEncode(bytes)), bytes) << length;
    }
    EXPECT_EQ(SixBitEncodeText(QString()), QByteArray());
    EXPECT_EQ(SixBitDecodeText(QByteArray()), QString());
    EXPECT_EQ(SixBitDecodeText(SixBitEncodeText(QStringLiteral("挑战 abc"))), QStringLiteral("挑战 abc"));
}

TEST(MessageCodec, HeadersDecipherWithAes128)
{
    // FIPS-197 appendix C.1: key 00..0f, plain 00112233..ff, cipher 69c4e0d8...
    TMessageCoder coder(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
    // The 16-byte known block is followed by 16 zero bytes, making the 32-byte header cipher that
    // encodes to 44 characters; only the first block's plain bytes are checked.
    const QByteArray cipher = QByteArray::fromHex("69c4e0d86a7b0430d8cdb78070b4c55a") + QByteArray(16, '\0');
    const TDefaultMessage m = coder.DecodeMessage(SixBitEncode(cipher));
    // Fields read little-endian from the plain bytes 00 11 22 33 ...: Recog takes the first four,
    // then Ident 44 55, Param 66 77, Tag 88 99 and Series AA BB.
    EXPECT_EQ(quint32(m.Recog), 0x33221100u);
    EXPECT_EQ(m.Ident, 0x5544);
    EXPECT_EQ(m.Param, 0x7766);
    EXPECT_EQ(m.Tag, 0x9988);
    EXPECT_EQ(m.Series, 0xBBAA);

    // A negative Recog and 65535 in Series carry sign and the full 16-bit range through encode and
    // decode.
    const TDefaultMessage header{-7, 505, 1, 2, 65535};
    const QByteArray text = coder.EncodeMessage(header);
    EXPECT_EQ(text.size(), 44);
    EXPECT_EQ(coder.DecodeMessage(text), header);
    // Text after the 44 header characters does not change the decoded header.
    EXPECT_EQ(coder.DecodeMessage(text + "trailing text"), header);
}

TEST(MessageCodec, PassPhraseKeysAndServerKeys)
{
    TMessageCoder twenty("abcdefghijklmnopqrst");
    TMessageCoder sixteen("abcdefghijklmnop");
    const TDefaultMessage header{1, 504, 0, 0, 0};
    // Equal output shows that the characters past the sixteenth play no part in the key.
    EXPECT_EQ(twenty.EncodeMessage(header), sixteen.EncodeMessage(header));

    // keyBuilds counts key derivations: setting the same pass word again builds none, a different
    // one builds one more.
    EXPECT_EQ(sixteen.keyBuilds(), 1);
    sixteen.SetPassWord("abcdefghijklmnop");
    EXPECT_EQ(sixteen.keyBuilds(), 1);
    sixteen.SetPassWord("another");
    EXPECT_EQ(sixteen.keyBuilds(), 2);

    const Deployment deployment = Deployment::Defaults();
    auto coder = CreateMessageCoder(deployment);
    EXPECT_EQ(coder->PassWord(), deployment.gateMessagePassPhrase.toLatin1());
    // An empty key and one that is not base64 are both ignored, leaving the deployment's message
    // pass phrase in place.
    ApplyServerKey(*coder, QString(), deployment);
    ApplyServerKey(*coder, QStringLiteral("not base64 at all!"), deployment);
    EXPECT_EQ(coder->PassWord(), deployment.gateMessagePassPhrase.toLatin1());
    // A key enciphered with the deployment's gate key pass phrase becomes the new pass word once
    // deciphered.
    ApplyServerKey(*coder,
                   CryptoPack(deployment.gateKeyPassPhrase).encipherString(QStringLiteral("server-own-key")),
                   deployment);
    EXPECT_EQ(coder->PassWord(), QByteArray("server-own-key"));
}

TEST(MessageCodec, ChallengeExchange)
{
    const ChallengePassPhrases phrases = ChallengePassPhrases::From(Deployment::Defaults());
    EXPECT_EQ(phrases.a.size(), 36);
    const QString challenge = QStringLiteral("5F0C7A11-challenge");
    const QByteArray frame = EncodeGateChallenge(challenge, phrases.a);
    EXPECT_TRUE(frame.startsWith('#') && frame.endsWith('!'));
    const QByteArray answer = AnswerGateChallenge(frame, phrases);
    EXPECT_TRUE(VerifyGateAnswer(answer, challenge, phrases.b));
    EXPECT_FALSE(VerifyGateAnswer(answer, QStringLiteral("other"), phrases.b));
    // The answer is sealed with phrase b, so checking it against phrase a fails.
    EXPECT_FALSE(VerifyGateAnswer(answer, challenge, phrases.a));
    EXPECT_FALSE(VerifyGateAnswer("garbage", challenge, phrases.b));
}

TEST(MessageCodec, ChallengeAnswerKnownAnswers)
{
    // Both frames were made with Python (hashlib, and Blowfish from the cryptography package):
    //   key(p)  = sha1(p.encode()).digest()            (pass phrases longer than 28 characters)
    //   seal(p, iv, text) = six-bit text of base64(iv + Blowfish-CBC(key(p), iv, text))
    //   challenge frame = "#" + seal(A, bytes 00..07, challenge) + "!"
    //   digest  = md5(md5(challenge).hexdigest().upper().encode()).hexdigest().upper()
    //   answer  = seal(B, bytes 08 07 .. 01, digest)
    const ChallengePassPhrases phrases{QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"),
                                       QStringLiteral("7C9E6679-7425-40DE-944B-E07FC1F90AE7")};
    const QString challenge = QStringLiteral("d2f0c3a4e5b6478899aabbccddeeff00");
    const QByteArray challengeFrame =
        "#OSDDOyD[SSXAX~TUSzezWhKpORXCLxTwbEHFMTXQKizROk]yIynYW[DvblTgSETwQha]bhf[NRy=!";
    const QString digest = QStringLiteral("5BF894FACCCDDC004D347F5492487D86");
    const QByteArray answerFromOutside =
        "OyDhPyHPSSP>XyauXFbQLEXUYC&YWxf~LUzITwq&TEfRSiCxRArwLynVKiiuYjfiKEK&RB>[NRy=";

    // The launcher's answer carries a fresh IV, so only what it deciphers to can be pinned
    // (the codec itself is pinned by its own vectors).
    const QByteArray answer = AnswerGateChallenge(challengeFrame, phrases);
    // The deciphered body is an 8-byte IV plus 32 cipher bytes, one per digest character, so the
    // 32-character digest gets no padding block.
    EXPECT_EQ(QByteArray::fromBase64(SixBitDecode(answer)).size(), 8 + digest.size());
    EXPECT_EQ(CryptoPack(phrases.b).decipherString(SixBitDecodeText(answer)), digest);

    // An answer sealed outside this code with its own IV still verifies, and fails once the
    // challenge differs in its last character.
    EXPECT_TRUE(VerifyGateAnswer(answerFromOutside, challenge, phrases.b));
    EXPECT_FALSE(
        VerifyGateAnswer(answerFromOutside, QStringLiteral("d2f0c3a4e5b6478899aabbccddeeff01"), phrases.b));
}
