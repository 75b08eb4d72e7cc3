#pragma once

// A loopback TCP relay in front of a server that counts the bytes the server sent to clients,
// so a test sees what was really served, whatever the client made of it.

#include <QPointer>
#include <QTcpServer>
#include <QUrl>
#include <QTcpSocket>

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
        client->setParent(this);
        auto *upstream = new QTcpSocket(this);
        const QPointer<QTcpSocket> c(client);
        const QPointer<QTcpSocket> u(upstream);
        connect(client, &QTcpSocket::readyRead, this, [c, u] {
            if (c && u)
                u->write(c->readAll());
        });
        connect(upstream, &QTcpSocket::connected, this, [c, u] {
            if (c && u)
                u->write(c->readAll());
        });
        connect(upstream, &QTcpSocket::readyRead, this, [this, c, u] {
            if (!c || !u)
                return;
            const QByteArray bytes = u->readAll();
            m_served += bytes.size();
            c->write(bytes);
        });
        connect(upstream, &QTcpSocket::disconnected, this, [this, c, u] {
            if (u) {
                const QByteArray rest = u->readAll();
                m_served += rest.size();
                if (c)
                    c->write(rest);
                u->deleteLater();
            }
            if (c)
                c->disconnectFromHost();
        });
        connect(client, &QTcpSocket::disconnected, this, [c, u] {
            if (u)
                u->abort();
            if (c)
                c->deleteLater();
        });
        upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
    }

    QTcpServer m_server;
    quint16 m_upstreamPort;
    qint64 m_served = 0;
};
