#include "shell/NetworkSettings.h"

#include "update/TransferBudget.h"

#include "support/QtPrinters.h"
#include "support/RecordingLog.h"
#include "support/WaitUntil.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace zel;

namespace {

const QByteArray kBody = "served through the test's server";

QByteArray HttpAnswer()
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kBody.size())
           + "\r\nConnection: close\r\n\r\n" + kBody;
}

// A server on loopback that speaks HTTP/1.1 to whoever connects: it records each request line
// and answers every request with kBody. As a SOCKS5 server it first takes the greeting and the
// CONNECT request of RFC 1928 on the same connection:
//   greeting  05 01 00             version 5, one method: X'00' no authentication
//   answer    05 00                version 5, method X'00' chosen
//   request   05 01 00 03 n <n bytes of host name> <port, 2 bytes, network order>
//             version 5, CMD X'01' CONNECT, reserved, ATYP X'03' domain name
//   reply     05 00 00 01 00 00 00 00 00 00
//             version 5, REP X'00' succeeded, reserved, ATYP X'01' IPv4, BND.ADDR 0.0.0.0:0
class TestServer : public QObject {
public:
    enum class Kind { Http, Socks5 };

    explicit TestServer(Kind kind) : m_kind(kind)
    {
        // The server itself never goes through the proxy the test sets for the process.
        m_server.setProxy(QNetworkProxy::NoProxy);
        m_listening = m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
            }
        });
    }

    bool listening() const { return m_listening; }
    quint16 port() const { return m_server.serverPort(); }
    QList<QByteArray> requestLines;
    QByteArray greeting;
    QByteArray connectHost;
    int connectPort = -1;
    int connections = 0;

private:
    struct Connection {
        enum class Stage { Greeting, Connect, Http } stage;
        QByteArray buffer;
    };

    void onData(QTcpSocket *socket)
    {
        if (!m_connections.contains(socket)) {
            ++connections;
            m_connections.insert(
                socket, {m_kind == Kind::Socks5 ? Connection::Stage::Greeting : Connection::Stage::Http, {}});
        }
        Connection &c = m_connections[socket];
        c.buffer += socket->readAll();
        if (c.stage == Connection::Stage::Greeting) {
            if (c.buffer.size() < 2 || c.buffer.size() < 2 + quint8(c.buffer[1]))
                return;
            greeting = c.buffer.left(2 + quint8(c.buffer[1]));
            c.buffer.remove(0, greeting.size());
            socket->write(QByteArray::fromHex("0500"));
            c.stage = Connection::Stage::Connect;
        }
        if (c.stage == Connection::Stage::Connect) {
            if (c.buffer.size() < 5 || c.buffer.size() < 5 + quint8(c.buffer[4]) + 2)
                return;
            const int length = quint8(c.buffer[4]);
            connectHost = c.buffer.mid(5, length);
            connectPort = quint8(c.buffer[5 + length]) * 256 + quint8(c.buffer[6 + length]);
            c.buffer.remove(0, 7 + length);
            socket->write(QByteArray::fromHex("05000001000000000000"));
            c.stage = Connection::Stage::Http;
        }
        const qsizetype headerEnd = c.buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        requestLines << c.buffer.left(c.buffer.indexOf("\r\n"));
        c.buffer.remove(0, headerEnd + 4);
        socket->write(HttpAnswer());
        socket->disconnectFromHost();
    }

    Kind m_kind;
    QTcpServer m_server;
    bool m_listening = false;
    QHash<QTcpSocket *, Connection> m_connections;
};

struct Fetched {
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    QByteArray body;
};

// One GET through a fresh access manager, as every transfer of the launcher makes its own.
Fetched Get(const QString &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    waitUntil([reply] { return reply->isFinished(); }, 10000);
    Fetched fetched;
    if (reply->isFinished()) {
        fetched.error = reply->error();
        fetched.body = reply->readAll();
    }
    reply->deleteLater();
    return fetched;
}

Globals Settings(int limit, ProxyMode mode, const QString &host = {}, int port = 0)
{
    Globals globals;
    globals.g_nDownloadLimit = limit;
    globals.g_nProxyMode = mode;
    globals.g_sProxyHost = host;
    globals.g_nProxyPort = port;
    return globals;
}

// The proxy and the download budget belong to the whole process: each test leaves them as it
// found them.
class NetworkSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(proxy.listening());
        ASSERT_TRUE(socks.listening());
        ASSERT_TRUE(direct.listening());
    }
    void TearDown() override
    {
        QNetworkProxy::setApplicationProxy(m_proxy);
        QNetworkProxyFactory::setUseSystemConfiguration(m_system);
        TransferBudget::Shared().SetLimit(m_limit);
    }

    TestServer proxy{TestServer::Kind::Http};
    TestServer socks{TestServer::Kind::Socks5};
    TestServer direct{TestServer::Kind::Http};
    RecordingLog log;

private:
    const QNetworkProxy m_proxy = QNetworkProxy::applicationProxy();
    const bool m_system = QNetworkProxyFactory::usesSystemConfiguration();
    const qint64 m_limit = TransferBudget::Shared().Limit();
};

} // namespace

TEST_F(NetworkSettingsTest, EachChoiceReachesTheProcessWithOneLogLine)
{
    const struct {
        Globals settings;
        qint64 limit;
        bool system;
        QNetworkProxy::ProxyType type; // not checked for the system's choice: it varies by machine
        const char *line;
    } cases[] = {
        {Settings(200, ProxyMode::None), 204800, false, QNetworkProxy::NoProxy,
         "网络设置：下载限速 200 KB/s，不使用代理"},
        {Settings(0, ProxyMode::System), 0, true, QNetworkProxy::DefaultProxy,
         "网络设置：下载不限速，系统代理"},
        {Settings(1, ProxyMode::Http, QStringLiteral("proxy.lan"), 3128), 1024, false,
         QNetworkProxy::HttpProxy, "网络设置：下载限速 1 KB/s，HTTP 代理 proxy.lan:3128"},
        {Settings(kMaxDownloadLimit, ProxyMode::Socks5, QStringLiteral("10.1.2.3"), 1080), 1073741824, false,
         QNetworkProxy::Socks5Proxy, "网络设置：下载限速 1048576 KB/s，SOCKS5 代理 10.1.2.3:1080"},
        {Settings(0, ProxyMode::None), 0, false, QNetworkProxy::NoProxy, "网络设置：下载不限速，不使用代理"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        ApplyNetworkSettings(c.settings);
        EXPECT_EQ(TransferBudget::Shared().Limit(), c.limit);
        EXPECT_EQ(QNetworkProxyFactory::usesSystemConfiguration(), c.system);
        if (!c.system) {
            const QNetworkProxy applied = QNetworkProxy::applicationProxy();
            EXPECT_EQ(applied.type(), c.type);
            EXPECT_EQ(applied.hostName(), c.settings.g_sProxyHost);
            EXPECT_EQ(applied.port(), c.settings.g_nProxyPort);
        }
        EXPECT_EQ(log.take(), QStringList{QString::fromUtf8(c.line)});
    }
}

TEST_F(NetworkSettingsTest, HttpProxyGetsTheAbsoluteRequest)
{
    ApplyNetworkSettings(Settings(0, ProxyMode::Http, QStringLiteral("127.0.0.1"), proxy.port()));
    const Fetched fetched = Get(QStringLiteral("http://zel-target.invalid/x"));
    EXPECT_EQ(fetched.error, QNetworkReply::NoError);
    EXPECT_EQ(fetched.body, kBody);
    EXPECT_EQ(proxy.requestLines, QList<QByteArray>{"GET http://zel-target.invalid/x HTTP/1.1"});
}

TEST_F(NetworkSettingsTest, Socks5ProxyIsAskedForTheHostByName)
{
    ApplyNetworkSettings(Settings(0, ProxyMode::Socks5, QStringLiteral("127.0.0.1"), socks.port()));
    const Fetched fetched = Get(QStringLiteral("http://zel-target.invalid:8081/x"));
    EXPECT_EQ(fetched.error, QNetworkReply::NoError);
    EXPECT_EQ(fetched.body, kBody);
    EXPECT_EQ(socks.greeting, QByteArray::fromHex("050100"));
    // The name travels to the proxy unresolved; nobody could resolve it anyway.
    EXPECT_EQ(socks.connectHost, "zel-target.invalid");
    EXPECT_EQ(socks.connectPort, 8081);
    EXPECT_EQ(socks.requestLines, QList<QByteArray>{"GET /x HTTP/1.1"});
}

TEST_F(NetworkSettingsTest, NoProxyGoesDirectAfterAManualOne)
{
    // Requests to loopback addresses never go through a proxy of the process, so a name only the
    // proxy answers for shows where a request went. Names under .invalid exist nowhere (RFC 6761).
    const QString named = QStringLiteral("http://zel-target.invalid/x");
    ApplyNetworkSettings(Settings(0, ProxyMode::Http, QStringLiteral("127.0.0.1"), proxy.port()));
    EXPECT_EQ(Get(named).body, kBody);
    EXPECT_EQ(proxy.connections, 1);

    ApplyNetworkSettings(Settings(0, ProxyMode::None));
    EXPECT_EQ(Get(named).error, QNetworkReply::HostNotFoundError);
    const Fetched fetched = Get(QStringLiteral("http://127.0.0.1:%1/x").arg(direct.port()));
    EXPECT_EQ(fetched.error, QNetworkReply::NoError);
    EXPECT_EQ(fetched.body, kBody);
    EXPECT_EQ(direct.requestLines, QList<QByteArray>{"GET /x HTTP/1.1"});
    EXPECT_EQ(proxy.connections, 1) << "the proxy saw nothing after the switch";
}
