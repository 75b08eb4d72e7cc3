#pragma once

#include <QByteArray>
#include <QString>

namespace zel {

struct Deployment;

// The challenge exchange right after a gate connection opens: the gate sends a challenge text
// enciphered under pass phrase A; the launcher answers with the double MD5 of it enciphered
// under pass phrase B. Both pass phrases are kept enciphered in the deployment values.
struct ChallengePassPhrases {
    QString a;
    QString b;
    // Throws ZelError when the deployment's cipher texts do not decipher.
    static ChallengePassPhrases From(const Deployment &deployment);
};

// The gate's frame carrying a challenge: "#", the six-bit text of the Base64 cipher text, "!".
QByteArray EncodeGateChallenge(const QString &challenge, const QString &passPhraseA);
// The launcher's answer payload to a received challenge frame (its first and last characters are
// the frame marks). Throws ZelError when the frame does not decipher.
QByteArray AnswerGateChallenge(QByteArrayView challengeFrame, const ChallengePassPhrases &passPhrases);
// The gate's check of an answer payload.
bool VerifyGateAnswer(QByteArrayView answer, const QString &challenge, const QString &passPhraseB);

} // namespace zel
