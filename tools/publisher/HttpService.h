#pragma once

#include "AccountService.h"
#include "GateServer.h"
#include "HttpResponse.h"
#include "PublisherConfig.h"

#include <QAbstractHttpServer>
#include <QDir>

namespace zel::publisher {

// Everything the publisher serves over HTTP: files under the content root (with ranges), the
// IP-echo page, the account API, and the admin endpoints tests use to steer it.
class HttpService : public QAbstractHttpServer {
public:
    HttpService(const PublisherConfig &config, QList<GateServer *> gates);
    // Put in front of each request's log line, to tell listeners apart.
    void setLogTag(const QByteArray &tag) { m_logTag = tag; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    HttpResponse route(const QHttpServerRequest &request);
    HttpResponse staticFile(const QHttpServerRequest &request, const QString &path);
    HttpResponse admin(const QHttpServerRequest &request, const QString &path);
    QByteArray expand(const QString &path);
    void send(QTcpSocket *socket, const HttpResponse &response, bool head, const Fault *fault);

    PublisherConfig m_config;
    QDir m_root;
    AccountService m_accounts;
    QList<GateServer *> m_gates;
    QList<Fault> m_faults;
    bool m_stopRequested = false;
    QByteArray m_logTag;
};

} // namespace zel::publisher
