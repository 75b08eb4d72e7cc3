/*
 * Builds and answers the gate's challenge frames. The two pass phrases come from deployment cipher
 * texts deciphered with the gate key pass phrase. The challenge is deciphered with A, and the
 * answer is the twice-hashed challenge enciphered with B and six-bit encoded.
 */
#include "gate/Challenge.h"

#include "core/CryptoPack.h"
#include "core/Deployment.h"
#include "core/Digest.h"
#include "core/ZelError.h"
#include "gate/MessageCodec.h"

namespace zel {

namespace {

QString expectedDigest(const QString &challenge)
{
    // VerifyGateAnswer compares against this same value, so both sides must derive it identically.
    return MD5OfText(MD5OfText(challenge));
}

} // namespace

ChallengePassPhrases ChallengePassPhrases::From(const Deployment &deployment)
{
    CryptoPack keys(deployment.gateKeyPassPhrase);
    ChallengePassPhrases p{keys.decipherString(deployment.gateChallengeA),
                           keys.decipherString(deployment.gateChallengeB)};
    // Deciphering to empty text counts as missing, just like a failed decipher.
    if (p.a.isEmpty() || p.b.isEmpty())
        throw ZelError(QStringLiteral("the gate challenge pass phrases are missing"));
    return p;
}

QByteArray EncodeGateChallenge(const QString &challenge, const QString &passPhraseA)
{
    return '#' + SixBitEncodeText(CryptoPack::Shared(passPhraseA).encipherString(challenge)) + '!';
}

QByteArray AnswerGateChallenge(QByteArrayView challengeFrame, const ChallengePassPhrases &passPhrases)
{
    if (challengeFrame.size() < 2)
        throw ZelError(QStringLiteral("the gate challenge is empty"));
    // Drops the first and last characters, which are the frame marks; a two-character frame leaves
    // an empty cipher text.
    const QString cipher = SixBitDecodeText(challengeFrame.sliced(1, challengeFrame.size() - 2));
    const QString challenge = CryptoPack::Shared(passPhrases.a).decipherString(cipher);
    return SixBitEncodeText(CryptoPack::Shared(passPhrases.b).encipherString(expectedDigest(challenge)));
}

bool VerifyGateAnswer(QByteArrayView answer, const QString &challenge, const QString &passPhraseB)
{
    try {
        // Any ZelError from decoding or deciphering counts as a failed answer rather than escaping
        // as an exception.
        return CryptoPack::Shared(passPhraseB).decipherString(SixBitDecodeText(answer)) == expectedDigest(challenge);
    } catch (const ZelError &) {
        return false;
    }
}

} // namespace zel
