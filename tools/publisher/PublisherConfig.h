#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

namespace zel::publisher {

using json = nlohmann::json;

// A misbehaviour on a path: answer with a status, cut the body after some bytes, wait first,
// stall without finishing, or drop the connection. Applies to the next `count` requests.
struct Fault {
    QString path;
    int status = 0;
    qint64 cutAfter = -1;
    int delayMs = 0;
    bool stall = false;
    bool drop = false;
    int count = 1;

    // Throws ZelError for members of the wrong kind or out of bounds.
    static Fault FromJson(const json &object);
};

struct DemoAccount {
    QString username;
    QString password;
    QString phone;
    QString uid;
    int ageStatus = 2;
    json ext; // optional "ext" block of the login answer (sub-accounts and the like)
};

struct GateConfig {
    QString name;
    quint16 port = 0;
    json onAnswer = json::array(); // actions run once the launcher answered the challenge
};

struct PublisherConfig {
    QString contentRoot;
    quint16 httpPort = 0;
    // https beside http when both are set: a PEM certificate and its private key (RSA or EC).
    QString tlsCertificate;
    QString tlsKey;
    quint16 httpsPort = 0;
    QString appKey;
    QString publicIp; // what the IP-echo page shows; the caller's address when empty
    qint64 maxBodyBytes = 1 << 20;
    int stallLimitMs = 30000; // a stalled answer is closed after this long
    QList<DemoAccount> accounts;
    QList<GateConfig> gates;
    QList<Fault> faults;
    // A second content root served on a port of its own, as a mirror of the first: files only,
    // with faults of its own.
    bool mirror = false;
    QString mirrorRoot;
    quint16 mirrorPort = 0;
    QList<Fault> mirrorFaults;

    // The configuration of the mirror's listener: its root and faults, nothing else.
    PublisherConfig mirrorConfig() const;

    // Paths in the file are relative to its folder. Throws ZelError with the offending member.
    static PublisherConfig Load(const QString &path);
};

} // namespace zel::publisher
