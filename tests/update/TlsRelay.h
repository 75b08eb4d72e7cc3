#pragma once

// https on loopback for the update tests: a TLS server with the fixture certificate for 127.0.0.1
// that relays each connection, once its handshake is done, to a plain HTTP server. While it
// lives, clients of this process trust that certificate (and only the system's otherwise).

#include "update/UpdateTestFiles.h"

#include "support/SocketRelay.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

class TlsRelay : public QObject {
public:
    explicit TlsRelay(quint16 upstreamPort) : m_upstreamPort(upstreamPort), m_trusted(trustFixture())
    {
        QSslConfiguration server = QSslConfiguration::defaultConfiguration();
        server.setLocalCertificate(QSslCertificate(update_test::fixture("loopback_cert.pem")));
        server.setPrivateKey(QSslKey(update_test::fixture("loopback_key.pem"), QSsl::Ec));
        m_server.setSslConfiguration(server);
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection())
                relay(client);
        });
    }

    ~TlsRelay() override { QSslConfiguration::setDefaultConfiguration(m_trusted); }

    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Connections whose handshake succeeded.
    int connections() const { return m_connections; }

private:
    // Returns the configuration to restore.
    static QSslConfiguration trustFixture()
    {
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = before;
        trusting.addCaCertificate(QSslCertificate(update_test::fixture("loopback_cert.pem")));
        QSslConfiguration::setDefaultConfiguration(trusting);
        return before;
    }

    void relay(QTcpSocket *client)
    {
        ++m_connections;
        RelayToLoopback(this, client, m_upstreamPort);
    }

    QSslServer m_server;
    quint16 m_upstreamPort;
    QSslConfiguration m_trusted;
    int m_connections = 0;
};
