/*
 * Tests GateConnection, the client side of a gate link: splitting '#…!' frames out of reads,
 * showing replies chosen by ident and recog, answering the challenge, keeping its buffer bounded,
 * connecting on a server pick and numbering outgoing frames. RecordingHost turns every host
 * callback into a string, so a test can compare what was shown in order. Fixture gives each test a
 * fresh GateConnection wired to its own Globals, whitelist, host and default Deployment. Some
 * tests feed bytes straight into ReceiveData; others run real sockets against a PublisherProcess,
 * a QTcpServer or a raw listener that never accepts, and spin the Qt event loop through waitUntil.
 */
#include "gate/GateConnection.h"
#include "account/TZelGameSdk.h"
#include "catalogue/TServerInfo.h"
#include "core/Deployment.h"

#include "support/PublisherProcess.h"
#include "support/QtPrinters.h"
#include "support/WaitUntil.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTimer>
#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

using namespace zel;
using json = nlohmann::json;

namespace {

// Keeps each host callback as text. Print prefixes E, W or N by message type, so an error "x" is
// stored as "E:x".
class RecordingHost : public GateHost {
public:
    void Print(TMessageType type, const QString &message) override
    {
        prints << QString(QChar(type == mtError ? u'E' : type == mtWaringin ? u'W' : u'N')) + u':' + message;
    }
    void EnableActionButtons() override { ++enables; }
    void ShowMessage(const QString &caption, const QString &text, bool errorIcon) override
    {
        // Caption and text are joined with '|', and "|error" is added only when the error icon is
        // asked for.
        messages << caption + u'|' + text + (errorIcon ? QStringLiteral("|error") : QString());
    }
    // Forms are logged as "close" or "enable" followed by the form's integer value, for example
    // "close0".
    void CloseForm(GateForm form) override { forms << QStringLiteral("close%1").arg(int(form)); }
    void EnableFormSubmit(GateForm form) override { forms << QStringLiteral("enable%1").arg(int(form)); }
    QString PublicIp() override { return publicIp; }

    QStringList prints;
    QStringList messages;
    QStringList forms;
    int enables = 0;
    // The address the gate sees as the player's own. RefusedMaintenanceAndServerIds whitelists
    // this same address.
    QString publicIp = QStringLiteral("127.0.0.1");
};

// Members are built in declaration order, so gate comes last, after the objects it is handed are
// already constructed.
struct Fixture {
    Fixture() : deployment(Deployment::Defaults()), gate(globals, whitelist, host, deployment) {}
    QByteArray frame(qint32 recog, quint16 ident, const QByteArray &text = {})
    {
        // The header is encoded with the gate's own coder, so it decodes the frame just as it
        // would one read from a socket. The last three header fields are always 0.
        return '#' + gate.coder().EncodeMessage({recog, ident, 0, 0, 0}) + text + '!';
    }

    Globals globals;
    ServerWhitelist whitelist;
    RecordingHost host;
    Deployment deployment;
    GateConnection gate;
};

// Defaults to srvid "101" and state 2. The tests use state 4 for a server under maintenance.
// DisplayName and ResHost are fixed values so the tests can check that they reach Globals.
TServerItem server(const QString &host, int port, const QString &srvid = QStringLiteral("101"), int state = 2)
{
    TServerItem item;
    item.Host = host;
    item.Port = port;
    item.Srvid = srvid;
    item.State = state;
    item.DisplayName = QStringLiteral("龙城");
    item.ResHost = QStringLiteral("10.1.1.1");
    item.ResPort = 8001;
    return item;
}

} // namespace

TEST(GateConnection, RepliesShowTheirTexts)
{
    // Each row maps an ident and recog to the message shown and the form logged. A 504, 506 or 508
    // reply closes its form; the matching failure reply (505, 507 or 509) re-enables the same
    // form.
    const struct {
        quint16 ident;
        qint32 recog;
        const char16_t *message;
        const char *form;
    } cases[] = {
        {504, 0,
         u"提示信息|"
         u"您的帐号创建成功。\r请妥善保管您的帐号和密码，\r并且不要因任何原因把帐号和密码告诉任何其他人。",
         "close0"},
        {505, -2, u"提示信息|此帐号名被禁止使用！", "enable0"},
        {505, 0, u"提示信息|帐号 \"\" 已被其他的玩家使用了。\r请选择其它帐号名注册。", "enable0"},
        {505, 1, u"提示信息|验证码输入错误，请重新输入！！！", "enable0"},
        {505, 7, u"提示信息|帐号创建失败，请确认帐号是否包括空格、及非法字符！Code: 7", "enable0"},
        {506, 0, u"提示信息|密码修改成功。", "close1"},
        {507, -2, u"提示信息|此帐号被锁定！", "enable1"},
        {507, -1, u"提示信息|输入的原始密码不正确！", "enable1"},
        {507, 0, u"提示信息|输入的帐号不存在！！！", "enable1"},
        {507, 3, u"提示信息|输入的新密码长度小于四位！", "enable1"},
        {508, 0, u"提示信息|密码找回成功。", "close2"},
        {509, -3, u"提示信息|答案输入不正确！！！|error", "enable2"},
        {509, -2, u"提示信息|此帐号被锁定！！！\r请稍候三分钟再重新执行此操作。|error", "enable2"},
        {509, -1, u"提示信息|问题答案不正确！！！|error", "enable2"},
        {509, 0, u"提示信息|输入的帐号不存在！！！|error", "enable2"},
        {509, 9, u"提示信息|未知错误！|error", "enable2"},
    };
    for (const auto &c : cases) {
        // A fresh fixture per case, so both lists hold only that case's output.
        Fixture f;
        // Clearing the challenge flag makes the frame count as a reply, not a challenge.
        f.gate.FNeedTokenID = false;
        // The text after the header never appears in the shown message. Row 505/0, for instance,
        // quotes an empty name.
        f.gate.ReceiveData(f.frame(c.recog, c.ident, "text after the header"));
        EXPECT_EQ(f.host.messages, QStringList{QString::fromUtf16(c.message)}) << c.ident << " " << c.recog;
        EXPECT_EQ(f.host.forms, QStringList{QString::fromLatin1(c.form)}) << c.ident << " " << c.recog;
    }
}

TEST(GateConnection, FramesAcrossReads)
{
    Fixture f;
    f.gate.FNeedTokenID = false;
    const QByteArray third = f.frame(0, 508);
    // Junk before the first '#' is dropped. The two whole frames are shown, and the first 20 bytes
    // of the third stay buffered until the rest of it arrives.
    f.gate.ReceiveData("junk" + f.frame(0, 506) + f.frame(-1, 507) + third.left(20));
    EXPECT_EQ(f.host.messages.size(), 2);
    EXPECT_EQ(f.gate.FBufferStr, third.left(20));
    f.gate.ReceiveData(third.mid(20));
    EXPECT_EQ(f.host.messages.size(), 3);
    EXPECT_TRUE(f.gate.FBufferStr.isEmpty());

    // Bytes with no '#' leave nothing in the buffer.
    f.gate.ReceiveData("no frame start here!");
    EXPECT_TRUE(f.gate.FBufferStr.isEmpty());
    f.gate.ReceiveData("#+" + QByteArray(60, 'x') + "!#short!" + f.frame(0, 999) + f.frame(0, 503));
    EXPECT_EQ(f.host.messages.size(), 3) << "'+' bodies, short bodies and other idents are ignored";

    // ExtractFrame takes the body between the first '#' and the next '!', and returns what follows
    // as the remainder. An unclosed frame gives an empty body and keeps "#abc" whole. Text with no
    // '#' gives an empty body and an empty remainder, as with "ab!c".
    const struct {
        const char *buffer;
        const char *body;
        const char *remainder;
    } extracts[] = {
        {"", "", ""}, {"#ab!cd", "ab", "cd"}, {"xx#ab!", "ab", ""}, {"#abc", "", "#abc"}, {"ab!c", "", ""},
    };
    for (const auto &e : extracts) {
        QByteArray body;
        QByteArray remainder;
        GateConnection::ExtractFrame(e.buffer, body, remainder);
        EXPECT_EQ(body, QByteArray(e.body)) << e.buffer;
        EXPECT_EQ(remainder, QByteArray(e.remainder)) << e.buffer;
    }
}

TEST(GateConnection, HostileGatesStayBounded)
{
    Fixture f;
    // A challenge that fails to decipher leaves the gate still waiting for one.
    f.gate.ReceiveData("#not a challenge that deciphers!");
    EXPECT_TRUE(f.gate.FNeedTokenID);
    // Megabytes before the challenge's end are dropped, and a challenge that follows is answered.
    for (int i = 0; i < 3; ++i) {
        // After each flood of kMaxBuffer bytes with no '#', the buffer stays within kMaxBuffer.
        f.gate.ReceiveData(QByteArray(GateConnection::kMaxBuffer, 'z'));
        EXPECT_LE(f.gate.bufferedBytes(), GateConnection::kMaxBuffer) << i;
    }
    EXPECT_TRUE(f.gate.FNeedTokenID);
    // A valid challenge, built with pass phrase a, clears the flag and leaves nothing buffered.
    f.gate.ReceiveData(
        EncodeGateChallenge(QStringLiteral("after the flood"), ChallengePassPhrases::From(f.deployment).a));
    EXPECT_FALSE(f.gate.FNeedTokenID);
    EXPECT_EQ(f.gate.bufferedBytes(), 0);
    // An open frame three times the limit long, with no '!', is dropped whole.
    f.gate.ReceiveData("#" + QByteArray(3 * GateConnection::kMaxBuffer, '\x01'));
    EXPECT_TRUE(f.gate.FBufferStr.isEmpty()) << "megabytes without a frame end are dropped";
    // The length is given as 5 so the embedded NUL is kept. These bytes must produce no message.
    f.gate.ReceiveData(QByteArray("\xff\x00#\x80!", 5));
    EXPECT_TRUE(f.host.messages.isEmpty());
}

TEST(GateConnection, AgainstThePublishersGates)
{
    // The publisher's gate s1 answers with ident 508, which the table above shows as the
    // password-recovered message.
    PublisherProcess publisher(
        json::parse(R"({"gates": [{"name": "s1", "onAnswer": [{"reply": {"ident": 508}}]}]})"));
    const quint16 port = publisher.gatePort("s1");
    Fixture f;
    TServerItem item = server(QStringLiteral("localhost"), port);
    f.gate.ConnectServer(&item);
    waitUntil([&] { return !f.host.messages.isEmpty(); });
    // The connecting warning comes first, then the notice that the server state is good.
    EXPECT_EQ(f.host.prints.mid(0, 2),
              QStringList({QStringLiteral("W:正在连接服务器"), QStringLiteral("N:服务器状态良好")}));
    EXPECT_EQ(f.host.messages, QStringList{QStringLiteral("提示信息|密码找回成功。")});
    EXPECT_FALSE(f.gate.FNeedTokenID);
    // Globals hold the resolved address of "localhost" and the srvid parsed as a number.
    EXPECT_EQ(f.globals.g_sServerIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(f.globals.g_nServerPort, port);
    EXPECT_EQ(f.globals.g_nServerId, 101);
    EXPECT_EQ(f.globals.g_sResHost, QStringLiteral("10.1.1.1"));
    EXPECT_EQ(f.globals.g_LinkServerNode.gSrvid, QStringLiteral("101"));
    // Waits 100 ms so the first connection settles before the re-pick.
    QEventLoop settle;
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    settle.exec();

    // A re-pick reconnects through the cached address; the gate closing is a lost connection.
    f.gate.ConnectServer(&item);
    // Checked right after the call returns, so the disconnect print happens inside ConnectServer.
    EXPECT_TRUE(f.host.prints.contains(QStringLiteral("E:服务器连接断开")));
    // The re-pick reuses the cached entry and adds no second one.
    EXPECT_EQ(f.gate.cache().Count(), 1);
    waitUntil([&] { return f.host.messages.size() == 2; });
    EXPECT_EQ(f.host.messages.size(), 2);

    // Picking again before the connection is established closes the attempt.
    f.host.prints.clear();
    // The second pick comes before the first attempt can connect, and it must print the
    // server-closed error.
    f.gate.ConnectServer(&item);
    f.gate.ConnectServer(&item);
    EXPECT_TRUE(f.host.prints.contains(QStringLiteral("E:服务器已关闭")))
        << f.host.prints.join(u',').toStdString();
}

TEST(GateConnection, RefusedMaintenanceAndServerIds)
{
    // Listening and then closing leaves a port on which nothing listens, so the connect is
    // refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 freePort = closed.serverPort();
    closed.close();

    Fixture f;
    TServerItem refused = server(QStringLiteral("127.0.0.1"), freePort);
    f.gate.ConnectServer(&refused);
    waitUntil([&] { return f.host.prints.contains(QStringLiteral("E:无法连接服务器")); });
    EXPECT_TRUE(f.host.prints.contains(QStringLiteral("E:无法连接服务器")));
    EXPECT_FALSE(f.gate.FTryConnecting);

    f.host.prints.clear();
    TServerItem maintenance = server(QStringLiteral("127.0.0.1"), freePort, QStringLiteral("202"), 4);
    f.gate.ConnectServer(&maintenance);
    // A state-4 pick prints only the maintenance warning and makes no attempt. The choice is still
    // written to Globals.
    EXPECT_EQ(f.host.prints, QStringList{QStringLiteral("W:游戏服务器正在维护中...")});
    EXPECT_EQ(f.globals.g_sServerName, QStringLiteral("龙城")) << "the choice is recorded";
    // With the host's public address whitelisted, the same maintenance pick goes on to connect.
    f.whitelist.append(QStringLiteral("127.0.0.1"));
    f.host.prints.clear();
    f.gate.ConnectServer(&maintenance);
    EXPECT_EQ(f.host.prints.value(0), QStringLiteral("W:正在连接服务器"));

    // An empty host prints only the select-a-server warning.
    TServerItem unusable = server(QString(), 7000);
    f.host.prints.clear();
    f.gate.ConnectServer(&unusable);
    EXPECT_EQ(f.host.prints, QStringList{QStringLiteral("W:请选择服务器...")});

    // A server id that is not a number counts as 0 on both paths, and the connection stands.
    QTcpServer listening;
    listening.listen(QHostAddress::LocalHost, 0);
    for (const bool tree : {true, false}) {
        for (const char *srvid : {"", "local", "12x"}) {
            // Setting 55 first shows the id is overwritten with 0. "12x" shows a partly numeric id
            // also gives 0.
            f.globals.g_nServerId = 55;
            TServerItem local =
                server(QStringLiteral("127.0.0.1"), listening.serverPort(), QString::fromLatin1(srvid));
            if (tree)
                f.gate.ConnectServer(&local);
            else
                f.gate.ConnectCombo(&local);
            EXPECT_EQ(f.globals.g_nServerId, 0) << (tree ? "tree " : "combo ") << srvid;
            waitUntil([&] { return f.gate.FConnected; });
            EXPECT_TRUE(f.gate.FConnected) << (tree ? "tree " : "combo ") << srvid;
            if (tree) {
                EXPECT_EQ(f.globals.g_LinkServerNode.gSrvid, QString::fromLatin1(srvid));
            }
            // Closing between iterations makes each FConnected check belong to its own pick.
            f.gate.Close();
        }
    }
}

TEST(GateConnection, APickWhileTheMaintenanceTestWaitsReplacesIt)
{
    // The IP-echo page answers late, so the first pick waits in an event loop while the player
    // picks another server.
    PublisherProcess publisher(json::parse(R"({"gates": [{"name": "first"}, {"name": "second"}],
        "faults": [{"path": "/static/customercare/yourIP.asp", "delayMs": 600}]})"));
    Deployment deployment = Deployment::Defaults();
    // The echo page is delayed by 600 ms, so the first pick's lookup of the public IP blocks in a
    // nested event loop.
    deployment.ipEcho = publisher.url();
    TZelGameSdk sdk(1001, QStringLiteral("k"), 7, 0, deployment);
    struct EchoHost : RecordingHost {
        explicit EchoHost(TZelGameSdk &sdk) : sdk(sdk) {}
        // PublicIp asks the SDK, so the maintenance check of the first pick waits on the echo.
        QString PublicIp() override { return sdk.GetIp(); }
        TZelGameSdk &sdk;
    } host(sdk);
    Globals globals;
    ServerWhitelist whitelist;
    whitelist.append(QStringLiteral("127.0.0.1"));
    GateConnection gate(globals, whitelist, host, deployment);

    TServerItem first =
        server(QStringLiteral("127.0.0.1"), publisher.gatePort("first"), QStringLiteral("301"), 4);
    TServerItem second =
        server(QStringLiteral("localhost"), publisher.gatePort("second"), QStringLiteral("302"));
    second.DisplayName = QStringLiteral("second");
    second.ResHost = QStringLiteral("10.2.2.2");
    // Fires 100 ms into that wait and picks the second server from inside the nested loop.
    QTimer::singleShot(100, [&] { gate.ConnectServer(&second); });
    gate.ConnectServer(&first);
    // The first pick returns only once the echo has answered.
    EXPECT_EQ(sdk.m_sIP, QStringLiteral("127.0.0.1")) << "the first pick waited for the echo";
    waitUntil([&] { return !gate.FNeedTokenID; });
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();

    // Everything recorded must come from the second pick; the first neither connects nor prints
    // its maintenance warning.
    EXPECT_TRUE(gate.FConnected);
    EXPECT_EQ(globals.g_nServerId, 302);
    EXPECT_EQ(globals.g_nServerPort, publisher.gatePort("second"));
    EXPECT_EQ(globals.g_sServerName, QStringLiteral("second"));
    EXPECT_EQ(globals.g_sResHost, QStringLiteral("10.2.2.2"));
    EXPECT_EQ(globals.g_LinkServerNode.gSrvid, QStringLiteral("302"));
    // Reads a gate's counters from the publisher's admin endpoint and waits for the reply to
    // finish.
    auto gateStatus = [&](const char *name) {
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(
            QNetworkRequest(QUrl(publisher.url() + QStringLiteral("/__admin/gate/") + QLatin1String(name))));
        waitUntil([&] { return reply->isFinished(); });
        return json::parse(reply->readAll().toStdString());
    };
    const json firstGate = gateStatus("first");
    const json secondGate = gateStatus("second");
    EXPECT_EQ(firstGate["connections"], 0) << "nothing reached the first server's gate";
    EXPECT_TRUE(firstGate["answers"].empty());
    EXPECT_EQ(secondGate["connections"], 1);
    EXPECT_EQ(secondGate["answers"].size(), 1u);
    EXPECT_FALSE(host.prints.contains(QStringLiteral("W:游戏服务器正在维护中...")));
}

TEST(GateConnection, FrameCounterRunsZeroThenOneToNine)
{
    QTcpServer fakeGate;
    fakeGate.listen(QHostAddress::LocalHost, 0);
    QTcpSocket *peer = nullptr;
    // On accept, the fake gate sends a valid challenge, so the client answers and may then send
    // frames.
    QObject::connect(&fakeGate, &QTcpServer::newConnection, [&] {
        peer = fakeGate.nextPendingConnection();
        const auto phrases = ChallengePassPhrases::From(Deployment::Defaults());
        peer->write(EncodeGateChallenge(QStringLiteral("count"), phrases.a));
    });
    Fixture f;
    TServerItem item = server(QStringLiteral("127.0.0.1"), fakeGate.serverPort());
    f.gate.ConnectServer(&item);
    waitUntil([&] { return !f.gate.FNeedTokenID; });
    for (int i = 0; i < 10; ++i)
        f.gate.SendGateFrame("p");
    QByteArray received;
    waitUntil([&] {
        if (peer)
            received += peer->readAll();
        // Eleven frames in all: the first sent after the challenge, then the ten "p" frames.
        return received.count('!') == 11;
    });
    const QList<QByteArray> frames = received.split('!');
    ASSERT_GE(frames.size(), 11);
    // The counter starts at 0, runs 1 through 9, and then wraps to 1, not 0. So frame 10 reads
    // "#1p".
    EXPECT_TRUE(frames[0].startsWith("#0"));
    EXPECT_EQ(frames[9], QByteArray("#9p"));
    EXPECT_EQ(frames[10], QByteArray("#1p"));
}

// A listening socket on loopback that never accepts.
class SilentListener {
public:
    // Binding port 0 lets the system choose a port, which getsockname then reads back. A backlog
    // of 0 keeps the accept queue as short as the system allows.
    SilentListener()
    {
#ifdef Q_OS_WIN
        WSADATA data;
        // Winsock must be started before socket() on Windows. The destructor pairs this with
        // WSACleanup.
        WSAStartup(MAKEWORD(2, 2), &data);
#endif
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_socket, 0), 0);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~SilentListener()
    {
#ifdef Q_OS_WIN
        ::closesocket(m_socket);
        WSACleanup();
#else
        ::close(m_socket);
#endif
    }
    // Copying is deleted so the socket is closed only once.
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

    quint16 port = 0;

private:
#ifdef Q_OS_WIN
    SOCKET m_socket;
#else
    int m_socket;
#endif
};

TEST(GateConnection, AttemptsNobodyAnswersEndAfterTheBound)
{
    // A listener that never accepts, with its queue filled, leaves further attempts unanswered.
    const SilentListener listener;
    ASSERT_NE(listener.port, 0);
    const quint16 port = listener.port;
    // Three connects fill the listener's queue, and the 200 ms wait lets them take their places.
    QTcpSocket fillers[3];
    for (QTcpSocket &filler : fillers)
        filler.connectToHost(QHostAddress::LocalHost, port);
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();

    Globals globals;
    ServerWhitelist whitelist;
    RecordingHost host;
    const Deployment deployment = Deployment::Defaults();
    // Given 300 as its fifth argument, the gate must end an attempt that gets no answer, printing
    // the cannot-connect error within waitUntil's 5000 ms.
    GateConnection gate(globals, whitelist, host, deployment, 300);
    TServerItem item = server(QStringLiteral("127.0.0.1"), port);
    gate.ConnectServer(&item);
    waitUntil([&] { return !gate.FTryConnecting; }, 5000);
    EXPECT_TRUE(host.prints.contains(QStringLiteral("E:无法连接服务器")))
        << host.prints.join(u',').toStdString();
    EXPECT_FALSE(gate.FTryConnecting);
}
