/*
 * Runs a scripted login gate on a loopback TCP port. onConnection gives each accepted socket a
 * Connection with a fresh challenge, sends it encoded with pass phrase a, and wires readyRead to
 * onData and disconnected to removal from m_connections. onData collects '#'…'!' frames, checks
 * the first answer against the challenge with pass phrase b, and records it in m_answers. On
 * success it runs the configured onAnswer actions through runOn, and run lets the admin endpoint
 * push more actions to every open connection.
 */
#include "GateServer.h"

#include "core/ZelError.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

namespace zel::publisher {

// Only the types of the five known keys are checked, so an object with none of them, or with other
// keys, passes. Callers validate the whole list before running any of it, so one bad action stops
// them all.
void ValidateGateActions(const json &actions)
{
    if (!actions.is_array())
        throw ZelError(QStringLiteral("gate actions must be an array"));
    for (const json &a : actions) {
        const bool ok = a.is_object() && (!a.contains("waitMs") || a["waitMs"].is_number_integer())
                        && (!a.contains("split") || a["split"].is_boolean())
                        && (!a.contains("close") || a["close"].is_boolean())
                        && (!a.contains("raw") || a["raw"].is_string())
                        && (!a.contains("reply")
                            || (a["reply"].is_object()
                                && std::all_of(a["reply"].begin(), a["reply"].end(), [](const json &v) {
                                       return v.is_number_integer() || v.is_string();
                                   })));
        if (!ok)
            throw ZelError(
                QStringLiteral("gate action not understood: %1").arg(QString::fromStdString(a.dump())));
    }
}

// Lives as long as its socket: a close while its read is being walked must leave both intact.
struct GateServer::Connection : QObject {
    // The socket is the parent, so the socket's deleteLater also deletes this Connection.
    explicit Connection(QTcpSocket *s) : QObject(s), socket(s) {}
    QTcpSocket *socket;
    QString challenge;
    QByteArray buffer;
    bool answered = false;
};

GateServer::GateServer(const GateConfig &config, const TMessageCoder &coder,
                       const ChallengePassPhrases &phrases)
    : m_config(config), m_coder(coder), m_phrases(phrases)
{
    connect(&m_server, &QTcpServer::newConnection, this, &GateServer::onConnection);
}

GateServer::~GateServer()
{
    // Sockets still open go with the listener, after the members their handlers use.
    for (Connection *c : std::as_const(m_connections))
        c->socket->disconnect(this);
}

quint16 GateServer::listen()
{
    // Binds to loopback only. A configured port of 0 lets the system pick one, which serverPort
    // then reports.
    return m_server.listen(QHostAddress::LocalHost, m_config.port) ? m_server.serverPort() : 0;
}

void GateServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *c = new Connection(socket);
        c->challenge = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_connections.append(c);
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { onData(c); });
        connect(socket, &QTcpSocket::disconnected, this, [this, c] {
            m_connections.removeOne(c);
            c->socket->deleteLater();
        });
        socket->write(EncodeGateChallenge(c->challenge, m_phrases.a));
        qInfo("gate %s: connection, challenge sent", qPrintable(m_config.name));
    }
}

void GateServer::onData(Connection *c)
{
    // Bounded: a peer that never ends a frame is cut off.
    c->buffer += c->socket->readAll();
    if (c->buffer.size() > 64 * 1024) {
        c->socket->abort();
        return;
    }
    // A refused answer or a close action ends the connection; what follows it is not read.
    while (c->socket->state() == QAbstractSocket::ConnectedState) {
        // Bytes before '#' are skipped. For a buffer "zz#7abc!rest", the frame is "7abc", the
        // counter "7" and the answer "abc", and "rest" stays buffered.
        const qsizetype start = c->buffer.indexOf('#');
        const qsizetype end = c->buffer.indexOf('!', start + 1);
        if (start < 0 || end < 0)
            return;
        const QByteArray frame = c->buffer.mid(start + 1, end - start - 1);
        c->buffer.remove(0, end + 1);
        // Only the first non-empty frame of a connection is checked. Later frames are taken out of
        // the buffer and ignored.
        if (c->answered || frame.isEmpty())
            continue;
        c->answered = true;
        // The frame begins with the launcher's one-digit counter.
        const bool verified = VerifyGateAnswer(QByteArrayView(frame).sliced(1), c->challenge, m_phrases.b);
        m_answers.push_back({{"counter", frame.left(1).toStdString()}, {"verified", verified}});
        qInfo("gate %s: answer %s", qPrintable(m_config.name), verified ? "verified" : "refused");
        if (verified)
            runOn(c->socket, m_config.onAnswer);
        else
            c->socket->disconnectFromHost();
    }
}

QByteArray GateServer::replyFrame(const json &reply) const
{
    TDefaultMessage m;
    m.Recog = reply.value("recog", 0);
    m.Ident = reply.value("ident", 0);
    m.Param = reply.value("param", 0);
    m.Tag = reply.value("tag", 0);
    m.Series = reply.value("series", 0);
    return '#' + m_coder.EncodeMessage(m) + QByteArray::fromStdString(reply.value("text", std::string()))
           + '!';
}

void GateServer::runOn(QTcpSocket *socket, const json &actions, std::size_t from)
{
    QPointer<QTcpSocket> guard(socket);
    // guard turns null once the socket is deleted, which ends the walk.
    for (std::size_t i = from; i < actions.size() && guard; ++i) {
        const json &action = actions[i];
        if (!action.is_object())
            continue;
        if (action.contains("waitMs")) {
            // The walk resumes at i + 1 after the wait. actions is captured by value, so the list
            // outlives this call.
            const int ms = std::clamp(action["waitMs"].get<int>(), 0, 10000);
            QTimer::singleShot(ms, this, [this, guard, actions, i] {
                if (guard)
                    runOn(guard, actions, i + 1);
            });
            return;
        }
        if (action.contains("split"))
            m_split = action["split"].get<bool>();
        if (action.contains("raw"))
            socket->write(QByteArray::fromStdString(action["raw"].get<std::string>()));
        if (action.contains("reply")) {
            const QByteArray frame = replyFrame(action["reply"]);
            if (m_split) {
                // A 21-byte frame goes out as 10 bytes now and 11 bytes 50 ms later. flush pushes
                // the first half out before the timer starts.
                socket->write(frame.left(frame.size() / 2));
                socket->flush();
                const QByteArray rest = frame.mid(frame.size() / 2);
                QTimer::singleShot(50, this, [guard, rest] {
                    if (guard)
                        guard->write(rest);
                });
            } else {
                socket->write(frame);
            }
        }
        // One action may hold several keys. They take effect in the order split, raw, reply,
        // close, and close skips the remaining actions.
        if (action.value("close", false)) {
            socket->disconnectFromHost();
            return;
        }
    }
}

void GateServer::run(const json &actions)
{
    // A close among the actions takes the connection off the list.
    const QList<Connection *> open = m_connections;
    // Each connection starts at the first action, and its waits run on their own timers.
    for (Connection *c : open)
        runOn(c->socket, actions);
}

json GateServer::status() const
{
    // answers keeps one entry per checked answer, in arrival order, including entries from
    // connections that have since closed.
    return {{"name", m_config.name.toStdString()},
            {"port", m_server.serverPort()},
            {"connections", m_connections.size()},
            {"answers", m_answers}};
}

} // namespace zel::publisher
