#pragma once

// Relays one accepted connection to a server on loopback, byte for byte both ways, and closes
// each side when the other does. The sockets live under owner.

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

#include <functional>

// served, when given, hears the size of every block the server sends back.
inline void RelayToLoopback(QObject *owner, QTcpSocket *client, quint16 upstreamPort,
                            const std::function<void(qsizetype)> &served = {})
{
    client->setParent(owner);
    auto *upstream = new QTcpSocket(owner);
    const QPointer<QTcpSocket> c(client);
    const QPointer<QTcpSocket> u(upstream);
    // What the client sent before the server connection stood waits in the client's buffer.
    const auto forward = [c, u] {
        if (c && u && u->state() == QAbstractSocket::ConnectedState)
            u->write(c->readAll());
    };
    const auto back = [c, u, served] {
        if (!u)
            return;
        const QByteArray bytes = u->readAll();
        if (served)
            served(bytes.size());
        if (c)
            c->write(bytes);
    };
    QObject::connect(client, &QTcpSocket::readyRead, owner, forward);
    QObject::connect(upstream, &QTcpSocket::connected, owner, forward);
    QObject::connect(upstream, &QTcpSocket::readyRead, owner, back);
    QObject::connect(upstream, &QTcpSocket::disconnected, owner, [c, u, back] {
        back();
        if (u)
            u->deleteLater();
        if (c)
            c->disconnectFromHost();
    });
    QObject::connect(client, &QTcpSocket::disconnected, owner, [c, u] {
        if (u)
            u->abort();
        if (c)
            c->deleteLater();
    });
    upstream->connectToHost(QHostAddress::LocalHost, upstreamPort);
}
