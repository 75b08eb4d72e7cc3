#pragma once

// https on loopback: zel-publisher serves it with the fixture certificate for 127.0.0.1 when its
// config carries LoopbackTlsConfig(), and while a TrustLoopbackCertificate lives, clients of this
// process trust that certificate (and only the system's otherwise). The certificate and its key
// are made by tests/update/fixtures/make_fixtures.py; LOOPBACK_TLS_DIR names that folder.

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <nlohmann/json.hpp>

inline nlohmann::json LoopbackTlsConfig()
{
    return {{"certificate", LOOPBACK_TLS_DIR "/loopback_cert.pem"}, {"key", LOOPBACK_TLS_DIR "/loopback_key.pem"}};
}

class TrustLoopbackCertificate {
public:
    TrustLoopbackCertificate() : m_before(QSslConfiguration::defaultConfiguration())
    {
        QFile pem(QStringLiteral(LOOPBACK_TLS_DIR "/loopback_cert.pem"));
        pem.open(QIODevice::ReadOnly);
        QSslConfiguration trusting = m_before;
        trusting.addCaCertificate(QSslCertificate(pem.readAll()));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustLoopbackCertificate() { QSslConfiguration::setDefaultConfiguration(m_before); }
    TrustLoopbackCertificate(const TrustLoopbackCertificate &) = delete;
    TrustLoopbackCertificate &operator=(const TrustLoopbackCertificate &) = delete;

private:
    QSslConfiguration m_before;
};
