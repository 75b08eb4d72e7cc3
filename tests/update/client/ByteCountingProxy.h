#pragma once

// A loopback TCP relay in front of a server that counts the bytes the server sent to clients,
// so a test sees what was really served, whatever the client made of it.

#include "support/SocketRelay.h"

#include <QTcpServer>
#include <QUrl>

class ByteCountingProxy : public QObject {
public:
    explicit ByteCountingProxy(quint16 upstreamPort) : m_upstreamPort(upstreamPort)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection())
                relay(client);
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Response bytes (head and body) the server sent, over every connection so far.
    qint64 served() const { return m_served; }
    void reset() { m_served = 0; }

private:
    void relay(QTcpSocket *client)
    {
        RelayToLoopback(this, client, m_upstreamPort, [this](qsizetype bytes) { m_served += bytes; });
    }

    QTcpServer m_server;
    quint16 m_upstreamPort;
    qint64 m_served = 0;
};
