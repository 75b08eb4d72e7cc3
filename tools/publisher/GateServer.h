#pragma once

#include "PublisherConfig.h"
#include "gate/Challenge.h"
#include "gate/MessageCodec.h"

#include <QTcpServer>

#include <memory>

namespace zel::publisher {

// One login gate: sends a challenge on every connection, checks the launcher's answer, then
// runs its scripted actions. Actions (JSON objects, run in order):
//   {"reply": {"ident": 505, "recog": -2, "param": 0, "tag": 0, "series": 0, "text": ""}}
//   {"raw": "bytes to send as they are"}, {"split": true} (following replies go in two halves),
//   {"waitMs": 100}, {"close": true}
// Throws ZelError naming the first action that is not one of these.
void ValidateGateActions(const json &actions);

class GateServer : public QObject {
public:
    GateServer(const GateConfig &config, const TMessageCoder &coder, const ChallengePassPhrases &phrases);
    ~GateServer() override;

    // The port, or 0 when listening failed.
    quint16 listen();
    const QString &name() const { return m_config.name; }
    quint16 port() const { return m_server.serverPort(); }
    // Runs actions on every open connection now.
    void run(const json &actions);
    json status() const;

private:
    struct Connection;
    void onConnection();
    void onData(Connection *c);
    void runOn(QTcpSocket *socket, const json &actions, std::size_t from = 0);
    QByteArray replyFrame(const json &reply) const;

    GateConfig m_config;
    const TMessageCoder &m_coder;
    ChallengePassPhrases m_phrases;
    QTcpServer m_server;
    QList<Connection *> m_connections;
    json m_answers = json::array();
    bool m_split = false;
};

} // namespace zel::publisher
