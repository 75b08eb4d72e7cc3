#pragma once

#include "core/Globals.h"
#include "core/MessageType.h"
#include "gate/Challenge.h"
#include "gate/MessageCodec.h"

#include <QTcpSocket>
#include <QTimer>

#include <list>
#include <memory>
#include <optional>

namespace zel {

struct Deployment;
class ServerWhitelist;
struct TServerItem;

enum class GateForm { NewAccount, ChangePassword, PasswordRecovery };

// What the gate connection asks of the controller and its window.
class GateHost {
public:
    virtual ~GateHost() = default;
    virtual void Print(TMessageType type, const QString &message) = 0;
    virtual void EnableActionButtons() = 0;
    virtual void ShowMessage(const QString &caption, const QString &text, bool errorIcon) = 0;
    // The account forms the gate's replies refer to; without such a form nothing happens.
    virtual void CloseForm(GateForm form) = 0;
    virtual void EnableFormSubmit(GateForm form) = 0;
    virtual QString PublicIp() = 0;
};

// Resolved gate hosts, kept for the run.
struct TServerConnectInfo {
    QString FDomain;
    QString FIP;
    int FPort = 0;
    QString FResIP;
    int FResPort = 0;
    bool FConnect = false;
    qint64 FLastConnect = 0;
};

class TServerConnectList {
public:
    TServerConnectInfo &AddDomain(const QString &domain);
    TServerConnectInfo *GetServer(const QString &address);
    qsizetype Count() const { return FList.size(); }

private:
    std::list<TServerConnectInfo> FList; // stable addresses
};

// The connection to the chosen server's login gate: reachability, the challenge exchange and
// the gate's replies to account requests.
class GateConnection : public QObject {
    Q_OBJECT
public:
    // Bytes kept while waiting for a frame's end; a peer that sends more without one is cut off.
    static constexpr qsizetype kMaxBuffer = 64 * 1024;

    GateConnection(Globals &globals, const ServerWhitelist &whitelist, GateHost &host,
                   const Deployment &deployment, int connectTimeoutMs = 10000);
    ~GateConnection() override;

    // The tree path (with the resolved-host cache and the maintenance test) and the combo path.
    void ConnectServer(TServerItem *item);
    void ConnectCombo(TServerItem *item);
    void SendGateFrame(const QByteArray &payload);
    void Close();

    // The read handler's work on data that arrived.
    void ReceiveData(const QByteArray &data);
    // Splits one frame off a buffer of at least two characters.
    static void ExtractFrame(const QByteArray &buffer, QByteArray &body, QByteArray &remainder);
    void HandleGateMessage(const QByteArray &body);

    // Bytes held for frames (and a challenge) not yet complete.
    qsizetype bufferedBytes() const { return FBufferStr.size() + m_challengeBuffer.size(); }
    TMessageCoder &coder() { return *m_coder; }
    const TServerConnectList &cache() const { return m_cache; }

    bool FConnected = false;
    bool FTryConnecting = false;
    bool FNeedTokenID = true;
    quint8 FCode = 0;
    QByteArray FBufferStr;
    QString FNewAccount;

Q_SIGNALS:
    void challengeAnswered();

private:
    void open(const QString &address, int port);
    void closeSocket();
    void onConnected();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void answerChallenge(const QByteArray &frame);
    void recordServerId(const QString &srvid);

    Globals &m_globals;
    const ServerWhitelist &m_whitelist;
    GateHost &m_host;
    const Deployment &m_deployment;
    std::unique_ptr<TMessageCoder> m_coder;
    std::optional<ChallengePassPhrases> m_phrases;
    QTcpSocket m_socket;
    QTimer m_connectTimer;
    TServerConnectList m_cache;
    QByteArray m_challengeBuffer;
    bool m_closing = false; // our own close reports itself; the socket's signals are not wanted
    // Counts picks and closes, so a pick waiting in an event loop sees that a newer one came.
    quint64 m_pick = 0;
};

} // namespace zel
