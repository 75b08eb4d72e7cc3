#pragma once

#include <QString>

namespace zel {

// The values a publisher deploys with: service addresses (full URLs, so https works too) and,
// later, pass phrases. Compiled-in defaults come from deploy/defaults.json (or the file named by
// ZEL_DEPLOY_DEFAULTS at configure time); the JSON file named by the environment variable
// ZELLOGIN_DEPLOY overrides any of them at run time.
struct Deployment {
    QString accountApi;    // base address of the account web API
    QString ipEcho;        // base address of the IP-echo page
    QString netDisk360Api; // the cloud-disk service answering "/share/downloadfile"
    QString albumService;  // the album service answering "/picture/detail/..."
    QString resourceHost;  // the publisher's resource server handed to every game server entry
    QString contentServer; // base address a launcher without its data file fetches one from
    // The gate's header cipher pass phrase (only its first 16 bytes count), the pass phrase that
    // unlocks server keys and the challenge pass phrases, and those two challenge pass phrases
    // as crypto-pack Base64 cipher texts.
    QString gateMessagePassPhrase;
    QString gateKeyPassPhrase;
    QString gateChallengeA;
    QString gateChallengeB;

    static Deployment Defaults();
    // The base with the members the JSON object names replaced. Throws ZelError for text that is
    // not a JSON object, an unknown member or a member that is not a string.
    static Deployment FromJson(const QByteArray &json, const Deployment &base);
    // Defaults plus the ZELLOGIN_DEPLOY file. Throws ZelError when that file cannot be used.
    static Deployment Load();
};

} // namespace zel
