/*
 * Answers HTTP requests on a loopback port the system picks. Each connection's bytes are buffered
 * until the headers and the body announced by Content-Length have arrived. The request is then
 * recorded and answered with the next queued ScriptedResponse, or with m_rest once the queue is
 * empty. Each answer that is sent ends with Connection: close and a disconnect, so every client
 * request needs a connection of its own. Tests queue responses with respond() before the client
 * sends, then read requests().
 */
#pragma once

// A scripted HTTP/1.1 server on loopback for client tests: records each request and answers
// with the next scripted response, or keeps silent.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <optional>

struct RecordedRequest {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
};

struct ScriptedResponse {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers = {};
    bool silent = false;     // accept, read, never answer
    // Content-Length still states the full size, so the client receives a body shorter than it was
    // promised.
    qsizetype cutAfter = -1; // announce the whole body, send only this many bytes of it, close

    static ScriptedResponse silence() { return {200, {}, {}, true}; }
    static ScriptedResponse cut(int status, const QByteArray &body, qsizetype after)
    {
        return {status, body, {}, false, after};
    }
};

class MiniHttpServer : public QObject {
public:
    MiniHttpServer()
    {
        // Port 0 lets the system choose a free port; url() reads the chosen port back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // Parented to the server, so open sockets are deleted with it.
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
            }
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    void respond(const ScriptedResponse &response) { m_script.append(response); }
    // The answer to every request once the script has run out.
    void respondToTheRest(const ScriptedResponse &response) { m_rest = response; }
    const QList<RecordedRequest> &requests() const { return m_requests; }

private:
    void onData(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        // Until the blank line that ends the headers has arrived, the partial request waits in the
        // buffer for the next readyRead.
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        RecordedRequest request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        // A missing Content-Length counts as no body. For example, headers ending at offset 100
        // with Content-Length 10 need 114 buffered bytes before the request is handled.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        // The buffer is emptied once a request is complete, so each connection is handled as
        // carrying one request.
        buffer.clear();
        m_requests.append(request);
        // Without respondToTheRest, m_rest is a default ScriptedResponse: status 200 with an empty
        // body.
        const ScriptedResponse response = m_script.isEmpty() ? m_rest : m_script.takeFirst();
        if (response.silent)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Scripted\r\n";
        for (const auto &[name, value] : response.headers)
            out += name + ": " + value + "\r\n";
        out +=
            "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
        // For example, cut(200, a 100-byte body, 40) announces 100 bytes, sends 40, then closes.
        out += response.cutAfter < 0 ? response.body : response.body.left(response.cutAfter);
        socket->write(out);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<ScriptedResponse> m_script;
    ScriptedResponse m_rest;
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
