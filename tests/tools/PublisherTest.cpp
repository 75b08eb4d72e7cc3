/*
 * Starts the publisher test server as a child process through PublisherProcess and drives it over
 * HTTP, HTTPS and raw TCP. The tests cover static files with byte ranges and If-Range, the account
 * API as called by the real TZelGameSdk, injected faults, delays and stalls, and the gate
 * challenge protocol. They also cover the command-line options for a ports file, a log file and
 * stopping by itself. Each test builds its own publisher from a JSON configuration. Endpoints
 * under /__admin change its behaviour while it runs, and its log is read back to see what it
 * served.
 */
#include "account/TZelGameSdk.h"
#include "catalogue/TServerInfo.h"
#include "core/Deployment.h"
#include "gate/Challenge.h"
#include "gate/MessageCodec.h"

#include "update/LoopbackTls.h"

#include "support/PublisherProcess.h"
#include "support/QtPrinters.h"
#include "support/WaitUntil.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zel;
using json = nlohmann::json;

namespace {

// status stays 0 when no HTTP answer arrived, because the status attribute is then empty and
// toInt() gives 0. contentRange is empty unless the reply carried that header.
struct Fetched {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray contentRange;
};

// Through the given manager, or one kept for the whole run.
Fetched fetch(const QString &url, const QByteArray &range = {}, const QByteArray &post = {},
              bool isPost = false, QNetworkAccessManager *through = nullptr)
{
    // The shared manager is a function-local static, built on first use and destroyed at program
    // exit. A test that needs its connections to end sooner passes its own manager as through.
    static QNetworkAccessManager shared;
    QNetworkAccessManager &manager = through ? *through : shared;
    QNetworkRequest request{QUrl(url)};
    // The ten-second transfer timeout turns a stalled reply into an error. Without it the blocking
    // loop below could wait indefinitely.
    request.setTransferTimeout(10000);
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = isPost ? manager.post(request, post) : manager.get(request);
    QEventLoop loop;
    // Blocks in a nested event loop until the reply finishes. finished is emitted on errors and on
    // the transfer timeout as well as on success.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Fetched f{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
              reply->error(), reply->rawHeader("Content-Range")};
    // The reply is freed later by an event loop, after all its fields have been copied into f.
    reply->deleteLater();
    return f;
}

void writeContent(const PublisherProcess &publisher, const QString &name, const QByteArray &bytes)
{
    // Resolves the name under the publisher's content root and creates any missing directories
    // before writing.
    const QString path = publisher.contentPath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// Account records for the publisher's configuration. The tests expect these values back: the
// adult's uid and age status 2, the minor's status 3, the phone on the unverified account, and the
// sub-account list under ext.
const json kAccounts = json::parse(R"([
  {"username": "adult", "password": "pw1", "age_status": 2, "uid": "10001"},
  {"username": "minor", "password": "pw2", "age_status": 3},
  {"username": "unverified", "password": "pw3", "age_status": 0, "phone": "13900000000"},
  {"username": "withsubs", "password": "pw4", "age_status": 2,
   "ext": {"uid": "u9", "username": "主账号", "small_list": [{"small_id": 1, "nickname": "小号一"}]}}
])");

// What a plain socket receives for a GET until the server closes the connection.
QByteArray rawGet(const PublisherProcess &publisher, const char *path)
{
    // Sends a minimal HTTP/1.1 GET over a plain socket. It collects bytes until the server closes
    // the connection, or until waitUntil's default 5 seconds run out. This shows exactly what went
    // over the wire, including a cut body or no answer at all. A failed connection returns the
    // text "not connected", which callers treat as a mismatch.
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, QUrl(publisher.url()).port());
    if (!raw.waitForConnected(5000))
        return "not connected";
    raw.write(QByteArray("GET ") + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray received;
    waitUntil([&] {
        // The short blocking wait inside the poll lets bytes arrive between the 10 ms polls.
        raw.waitForReadyRead(50);
        received += raw.readAll();
        return raw.state() == QAbstractSocket::UnconnectedState;
    });
    return received;
}

} // namespace

TEST(Publisher, FilesWithRangesStayInsideTheContentRoot)
{
    PublisherProcess publisher(json::object());
    // Byte i is i % 251, so a range served from the wrong offset shows as a mismatch unless the
    // shift is a multiple of 251. For example, offset 100 holds 100, and offset 351 also holds
    // 100.
    QByteArray data(1000, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i % 251);
    writeContent(publisher, QStringLiteral("client/ZelCN/version.dat"), data);

    // The query string is ignored: the file is served whole with status 200.
    const Fetched whole = fetch(publisher.url() + QStringLiteral("/client/ZelCN/version.dat?v=123"));
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, data);

    const struct {
        const char *range;
        int status;
        qsizetype from;
        qsizetype length;
        const char *contentRange;
    } cases[] = {
        {"bytes=100-199", 206, 100, 100, "bytes 100-199/1000"},
        {"bytes=900-", 206, 900, 100, "bytes 900-999/1000"},
        {"bytes=-10", 206, 990, 10, "bytes 990-999/1000"},
        {"bytes=990-5000", 206, 990, 10, "bytes 990-999/1000"},
        {"bytes=1000-", 416, 0, 0, "bytes */1000"},
        {"bytes=5-2", 416, 0, 0, "bytes */1000"},
    };
    for (const auto &c : cases) {
        const Fetched part = fetch(publisher.url() + QStringLiteral("/client/ZelCN/version.dat"), c.range);
        EXPECT_EQ(part.status, c.status) << c.range;
        EXPECT_EQ(part.contentRange, QByteArray(c.contentRange)) << c.range;
        // Bodies are compared only for partial answers. A 416 carries only its Content-Range.
        if (c.status == 206) {
            EXPECT_EQ(part.body, data.mid(c.from, c.length)) << c.range;
        }
    }
    // A missing file, a parent-directory path written plainly or percent-encoded, and a directory
    // all answer 404.
    EXPECT_EQ(fetch(publisher.url() + QStringLiteral("/missing.json")).status, 404);
    EXPECT_EQ(fetch(publisher.url() + QStringLiteral("/../publisher.json")).status, 404);
    EXPECT_EQ(fetch(publisher.url() + QStringLiteral("/%2e%2e/publisher.json")).status, 404);
    EXPECT_EQ(fetch(publisher.url() + QStringLiteral("/client")).status, 404);
}

// Files carry a strong entity tag and their modification date; a range asked "if" another
// version is answered with the whole file, as real servers do.
TEST(Publisher, RangesOfAnotherVersionAreAnsweredWhole)
{
    PublisherProcess publisher(json::object());
    const QByteArray first(4000, 'a');
    const QByteArray second(4000, 'b');
    const QString path = publisher.contentPath(QStringLiteral("client/pack.bin"));
    writeContent(publisher, QStringLiteral("client/pack.bin"), first);
    // Opens the file read-write and sets its modification time. An ASSERT inside a lambda returns
    // only from the lambda, so a failure here marks the test failed but lets the test go on.
    const auto setTime = [&](const QDateTime &at) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(at, QFileDevice::FileModificationTime));
    };
    // A time on a whole second, so the Last-Modified date, which has second precision, describes
    // the file exactly.
    const QDateTime wholeSecond = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    setTime(wholeSecond);

    QNetworkAccessManager manager;
    // Returns status, body, ETag and Last-Modified as a tuple. A Range or If-Range header is sent
    // only when given.
    const auto get = [&](const QByteArray &range, const QByteArray &ifRange) {
        QNetworkRequest request{QUrl(publisher.url() + QStringLiteral("/client/pack.bin"))};
        request.setTransferTimeout(10000);
        if (!range.isEmpty())
            request.setRawHeader("Range", range);
        if (!ifRange.isEmpty())
            request.setRawHeader("If-Range", ifRange);
        QNetworkReply *reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const auto answer = std::tuple{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                       reply->readAll(), reply->rawHeader("ETag"), reply->rawHeader("Last-Modified")};
        reply->deleteLater();
        return answer;
    };

    const auto [status, body, tag, modified] = get({}, {});
    ASSERT_EQ(status, 200);
    EXPECT_EQ(body, first);
    // A strong tag is quoted, non-empty and has no W/ prefix.
    EXPECT_TRUE(tag.startsWith('"') && tag.endsWith('"') && tag.size() > 2) << tag.toStdString();
    // date -u -d @1700000000 '+%a, %d %b %Y %H:%M:%S GMT'
    EXPECT_EQ(modified, "Tue, 14 Nov 2023 22:13:20 GMT");

    struct Case {
        const char *name;
        QByteArray ifRange;
        int status;
        QByteArray body;
    };
    // A request for bytes=1000- of the 4000-byte file gives the last 3000 bytes. This holds when
    // there is no If-Range, or when If-Range carries the same tag or exactly the same date.
    // Another tag, a weak form of the same tag, or a date one second off gets 200 with the whole
    // file.
    const Case cases[] = {
        {"no condition", {}, 206, first.mid(1000)},
        {"the same tag", tag, 206, first.mid(1000)},
        {"another tag", "\"0-0\"", 200, first},
        {"a weak tag never matches", "W/" + tag, 200, first},
        {"the same date", modified, 206, first.mid(1000)},
        {"another date", "Tue, 14 Nov 2023 22:13:21 GMT", 200, first},
    };
    for (const Case &c : cases) {
        const auto answer = get("bytes=1000-", c.ifRange);
        EXPECT_EQ(std::get<0>(answer), c.status) << c.name;
        EXPECT_EQ(std::get<1>(answer), c.body) << c.name;
    }

    // The file changes at the same address: the old tag and date no longer continue it.
    writeContent(publisher, QStringLiteral("client/pack.bin"), second);
    // The new content also gets a time 60 seconds later. Both old validators must then get the
    // whole new file, and the new ETag must differ from the old one.
    setTime(wholeSecond.addSecs(60));
    for (const QByteArray &old : {tag, modified}) {
        const auto answer = get("bytes=1000-", old);
        EXPECT_EQ(std::get<0>(answer), 200) << old.toStdString();
        EXPECT_EQ(std::get<1>(answer), second) << old.toStdString();
        EXPECT_NE(std::get<2>(answer), tag);
    }
    // A time finer than the date's seconds: the date cannot vouch for the version.
    setTime(wholeSecond.addMSecs(60500));
    const auto fine = get({}, {});
    EXPECT_EQ(std::get<0>(get("bytes=1000-", std::get<3>(fine))), 200);
    EXPECT_EQ(std::get<0>(get("bytes=1000-", std::get<2>(fine))), 206);
}

TEST(Publisher, HttpsBesideHttpWithTheSameContentAndState)
{
    // The publisher gets a TLS section from LoopbackTlsConfig and serves HTTPS on a port of its
    // own, beside HTTP.
    PublisherProcess publisher(json{{"tls", LoopbackTlsConfig()}});
    writeContent(publisher, QStringLiteral("a.txt"), "over either\n");
    ASSERT_NE(QUrl(publisher.httpsUrl()).port(), QUrl(publisher.url()).port());

    const auto handshake = [&] {
        QSslSocket socket;
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(QUrl(publisher.httpsUrl()).port()));
        return socket.waitForEncrypted(10000);
    };
    // It is TLS with that certificate: without trust in it the handshake fails, with trust it holds.
    EXPECT_FALSE(handshake());
    // Trust in the loopback certificate lasts as long as this object. Only the handshake after it
    // is built may succeed.
    const TrustLoopbackCertificate trust;
    EXPECT_TRUE(handshake());
    // A manager of the test's own: its TLS connections end with the test, not after the last
    // event loop (where their OpenSSL state would be left to the leak check).
    QNetworkAccessManager manager;
    // bytes=5- of "over either\n" skips "over " and leaves "either\n".
    const Fetched secure = fetch(publisher.httpsUrl() + QStringLiteral("/a.txt"), "bytes=5-", {}, false, &manager);
    EXPECT_EQ(secure.status, 206);
    EXPECT_EQ(secure.body, "either\n");
    // One publisher behind both ports: a fault set over http applies to https.
    EXPECT_EQ(fetch(publisher.url() + QStringLiteral("/__admin/fault"), {},
                    R"({"path": "/a.txt", "status": 503})", true)
                  .status,
              200);
    EXPECT_EQ(fetch(publisher.httpsUrl() + QStringLiteral("/a.txt"), {}, {}, false, &manager).status, 503);
    // The log must show the TLS marker line directly before the line for the 206 request. There
    // must be exactly two markers, one for each HTTPS fetch above.
    const QByteArray log = publisher.newLog();
    EXPECT_TRUE(log.contains("TLS /a.txt\nREQ /a.txt 206\n")) << log.toStdString();
    EXPECT_EQ(log.count("TLS "), 2) << "only the https requests are marked";

    // Each bad TLS setting is written as the only member of a fresh publisher.json. The publisher
    // must exit with 1 and print the expected text on standard error.
    const struct {
        const char *what;
        json tls;
        const char *error;
    } bad[] = {
        {"no key", json{{"certificate", "c.pem"}}, "tls needs a certificate and a key"},
        {"not an object", json("yes"), "tls must be an object"},
        {"missing file", json{{"certificate", "nowhere.pem"}, {"key", "nowhere.pem"}}, "cannot read"},
    };
    for (const auto &b : bad) {
        QTemporaryDir dir;
        QFile config(dir.filePath(QStringLiteral("publisher.json")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QByteArray::fromStdString(json{{"tls", b.tls}}.dump()));
        config.close();
        QProcess process;
        process.start(QStringLiteral(PUBLISHER_PATH), {config.fileName()});
        ASSERT_TRUE(process.waitForFinished(10000)) << b.what;
        EXPECT_EQ(process.exitCode(), 1) << b.what;
        EXPECT_TRUE(process.readAllStandardError().contains(b.error)) << b.what;
    }
}

TEST(Publisher, AccountFlowsAgainstTheRealClient)
{
    // The real SDK is pointed at the publisher for both the account API and the IP echo, with the
    // same app key the publisher expects. The publicIp setting is what GetIp must return first.
    PublisherProcess publisher(
        json{{"appKey", "demo-key"}, {"accounts", kAccounts}, {"publicIp", "203.0.113.9"}});
    Deployment deployment;
    deployment.accountApi = publisher.url();
    deployment.ipEcho = publisher.url();
    TZelGameSdk sdk(1001, QStringLiteral("demo-key"), 7, 0, deployment);
    // Parses an SDK answer. Text that is not JSON throws and fails the test.
    auto answerOf = [](const QString &text) { return json::parse(text.toStdString()); };

    json login =
        answerOf(sdk.User_login(QStringLiteral("adult"), QStringLiteral("pw1"), QStringLiteral("dev")));
    EXPECT_EQ(login["code"], 200);
    EXPECT_TRUE(QString::fromStdString(login["msg"]).contains(u"成功"));
    EXPECT_EQ(login["data"]["uid"], "10001");
    EXPECT_EQ(login["data"]["age_status"], 2);
    EXPECT_FALSE(login["data"]["token"].get<std::string>().empty());
    EXPECT_TRUE(QString::fromStdString(answerOf(sdk.User_login(QStringLiteral("nobody"), QStringLiteral("x"),
                                                               QStringLiteral("d")))["msg"])
                    .contains(u"存在"));
    // A known user with a wrong password gets code 1002.
    EXPECT_EQ(
        answerOf(sdk.User_login(QStringLiteral("adult"), QStringLiteral("bad"), QStringLiteral("d")))["code"],
        1002);
    EXPECT_EQ(answerOf(sdk.User_login(QStringLiteral("minor"), QStringLiteral("pw2"),
                                      QStringLiteral("d")))["data"]["age_status"],
              3);
    EXPECT_EQ(answerOf(sdk.User_login(QStringLiteral("withsubs"), QStringLiteral("pw4"),
                                      QStringLiteral("d")))["data"]["ext"]["small_list"][0]["nickname"],
              "小号一");

    // Phone registration with the code the service issued, then a phone login.
    EXPECT_EQ(answerOf(sdk.User_sendsms(QStringLiteral("13800000001")))["code"], 200);
    // Reads the code the publisher issued for this phone from its admin endpoint. The code comes
    // back as a JSON string and is converted to an integer.
    const int code = QString::fromStdString(
                         json::parse(fetch(publisher.url() + QStringLiteral("/__admin/sms?phone=13800000001"))
                                         .body.toStdString())["code"])
                         .toInt();
    // A code one off from the issued one is refused with 1005.
    EXPECT_EQ(
        answerOf(sdk.User_PhoneReg(QStringLiteral("13800000001"), code + 1, QString(), QString()))["code"],
        1005);
    json reg = answerOf(sdk.User_PhoneReg(QStringLiteral("13800000001"), code, QString(), QString()));
    EXPECT_EQ(reg["code"], 200);
    EXPECT_TRUE(QString::fromStdString(reg["msg"]).contains(u"成功"));
    EXPECT_FALSE(reg["data"]["ext"]["small_id"].get<std::string>().empty());
    // A second registration of the same phone is refused. The second issued code then serves for a
    // phone login, whose account has age status 0.
    sdk.User_sendsms(QStringLiteral("13800000001"));
    EXPECT_TRUE(QString::fromStdString(answerOf(sdk.User_PhoneReg(QStringLiteral("13800000001"), 1, QString(),
                                                                  QString()))["msg"])
                    .contains(u"存在"));
    const int second =
        QString::fromStdString(
            json::parse(fetch(publisher.url() + QStringLiteral("/__admin/sms?phone=13800000001"))
                            .body.toStdString())["code"])
            .toInt();
    EXPECT_EQ(answerOf(sdk.User_PhoneLogin(QStringLiteral("13800000001"), second))["data"]["age_status"], 0);

    // Identification of the unverified account.
    json unverified =
        answerOf(sdk.User_login(QStringLiteral("unverified"), QStringLiteral("pw3"), QStringLiteral("d")));
    const QString token = QString::fromStdString(unverified["data"]["token"]);
    // The first identity number is refused with 1007. The second is accepted and raises the age
    // status to 2, and the same request with a forged token gets 401.
    EXPECT_EQ(answerOf(sdk.User_Identification(QStringLiteral("张三"), QStringLiteral("123456199901010018"),
                                               token))["code"],
              1007);
    EXPECT_EQ(answerOf(sdk.User_Identification(QStringLiteral("张三"), QStringLiteral("12345619990101005X"),
                                               token))["data"]["age_status"],
              2);
    EXPECT_EQ(answerOf(sdk.User_Identification(QStringLiteral("张三"), QStringLiteral("12345619990101005X"),
                                               QStringLiteral("forged")))["code"],
              401);

    EXPECT_EQ(sdk.GetIp(), QStringLiteral("203.0.113.9"));
    // The echoed address changes at run time; an empty one shows each caller its own.
    const QString publicIp = publisher.url() + QStringLiteral("/__admin/publicip");
    EXPECT_EQ(fetch(publicIp, {}, R"({"ip": "198.51.100.7"})", true).status, 200);
    // m_sIP is cleared before each new GetIp call, so the answer comes from the echo as it is set
    // now.
    sdk.m_sIP.clear();
    EXPECT_EQ(sdk.GetIp(), QStringLiteral("198.51.100.7"));
    // An empty echoed address answers each caller with its own address, which here is the loopback
    // host.
    fetch(publicIp, {}, R"({"ip": ""})", true);
    sdk.m_sIP.clear();
    EXPECT_EQ(sdk.GetIp(), QStringLiteral("127.0.0.1"));
    // A non-string address is refused with 400. A GET afterwards still shows the empty value, so
    // the bad post changed nothing.
    EXPECT_EQ(fetch(publicIp, {}, R"({"ip": 5})", true).status, 400);
    EXPECT_EQ(json::parse(fetch(publicIp).body.toStdString())["ip"], "");

    // The same credentials signed with another app key are refused with 403.
    TZelGameSdk forger(1001, QStringLiteral("wrong-key"), 7, 0, deployment);
    EXPECT_EQ(answerOf(forger.User_login(QStringLiteral("adult"), QStringLiteral("pw1"),
                                         QStringLiteral("d")))["code"],
              403);
}

TEST(Publisher, AccountSignaturesAgainstKnownAnswers)
{
    PublisherProcess publisher(json{{"appKey", "demo-key"}, {"accounts", kAccounts}});
    // Signatures from the openssl tool, not from the launcher's code:
    //   printf '%s' 'appid=1001&game_id=7&phone=13800000002' | openssl dgst -sha1 -hmac demo-key
    //   printf '%s' 'appid=1001&device_id=设备&game_id=7&password=pw1&promote_id=0&username=adult' \
    //     | openssl dgst -sha1 -hmac demo-key
    const struct {
        const char *path;
        const char *body;
        int code;
    } cases[] = {
        {"/api/user/sendsms",
         R"({"phone":"13800000002","game_id":7,"appid":1001,"sign":"ecadd2556966eb40842476d74573d7811d3a157e"})",
         200},
        {"/api/user/login",
         R"({"username":"adult","promote_id":"0","password":"pw1","game_id":7,"device_id":"设备","appid":1001,)"
         R"("sign":"3115be7d2ed059079943477d920e56990a0a86c5"})",
         200},
        // The same signature over other members.
        {"/api/user/sendsms",
         R"({"phone":"13800000003","game_id":7,"appid":1001,"sign":"ecadd2556966eb40842476d74573d7811d3a157e"})",
         403},
        {"/api/user/sendsms",
         R"({"phone":"13800000002","game_id":7,"appid":1001,"sign":"ECADD2556966EB40842476D74573D7811D3A157E"})",
         403},
    };
    for (const auto &c : cases) {
        const Fetched answer = fetch(publisher.url() + QLatin1String(c.path), {}, c.body, true);
        // Parses without throwing. A body that is not a JSON object counts as code -1, which no
        // case expects.
        const json document = json::parse(answer.body.toStdString(), nullptr, false);
        EXPECT_EQ(document.is_object() ? document.value("code", 0) : -1, c.code) << c.body;
    }
}

TEST(Publisher, MalformedRequestsAreRefusedAndTheServerStaysUp)
{
    // maxBodyBytes of 4096 makes the 10000-byte body below too large, which is answered with 413.
    PublisherProcess publisher(json{{"appKey", "k"}, {"maxBodyBytes", 4096}});
    const QString login = publisher.url() + QStringLiteral("/api/user/login");
    EXPECT_EQ(fetch(login, {}, "{not json", true).status, 400);
    EXPECT_EQ(fetch(login, {}, R"({"appid": 1})", true).status, 400);
    EXPECT_EQ(fetch(login, {}, QByteArray(10000, 'x'), true).status, 413);
    // A GET on the login endpoint is refused with 405. The next line shows that an admin fault
    // with a non-string path gets 400.
    EXPECT_EQ(fetch(login).status, 405);
    EXPECT_EQ(fetch(publisher.url() + QStringLiteral("/__admin/fault"), {}, R"({"path": 5})", true).status,
              400);
    // After every refusal the publisher process must still be running.
    EXPECT_EQ(publisher.process().state(), QProcess::Running);
}

TEST(Publisher, FaultsAreBoundedInCount)
{
    // A fault with count 2 answers the first two requests with 500, and the third gets the file.
    PublisherProcess publisher(
        json::parse(R"({"faults": [{"path": "/mod.json", "status": 500, "count": 2}]})"));
    writeContent(publisher, QStringLiteral("mod.json"), QByteArray(5000, 'm'));
    writeContent(publisher, QStringLiteral("big.bin"), QByteArray(100000, 'b'));
    const QString mod = publisher.url() + QStringLiteral("/mod.json");
    EXPECT_EQ(fetch(mod).status, 500);
    EXPECT_EQ(fetch(mod).status, 500);
    EXPECT_EQ(fetch(mod).status, 200);

    const QString big = publisher.url() + QStringLiteral("/big.bin");
    // A fault set at run time without a count is used once here. The cut fetch stops early with a
    // network error, the dropped request gets no bytes at all, and the next fetch gets all 100000
    // bytes.
    fetch(publisher.url() + QStringLiteral("/__admin/fault"), {}, R"({"path": "/big.bin", "cutAfter": 1000})",
          true);
    const Fetched cut = fetch(big);
    EXPECT_LT(cut.body.size(), 100000);
    EXPECT_NE(cut.error, QNetworkReply::NoError);
    fetch(publisher.url() + QStringLiteral("/__admin/fault"), {}, R"({"path": "/big.bin", "drop": true})",
          true);
    EXPECT_TRUE(rawGet(publisher, "/big.bin").isEmpty()) << "a dropped request gets no answer at all";
    EXPECT_EQ(fetch(big).body.size(), 100000);
}

TEST(Publisher, GatesChallengeAndReply)
{
    // After a verified answer, gate s1 replies with a message whose ident is 505 and recog is -2.
    // Gate closer closes the connection instead.
    PublisherProcess publisher(json::parse(R"({"gates": [
        {"name": "s1", "onAnswer": [{"reply": {"ident": 505, "recog": -2}}]},
        {"name": "closer", "onAnswer": [{"close": true}]}]})"));
    const Deployment deployment = Deployment::Defaults();
    const auto phrases = ChallengePassPhrases::From(deployment);
    const auto coder = CreateMessageCoder(deployment);

    QTcpSocket gate;
    gate.connectToHost(QHostAddress::LocalHost, publisher.gatePort("s1"));
    ASSERT_TRUE(gate.waitForConnected(5000));
    ASSERT_TRUE(gate.waitForReadyRead(5000));
    const QByteArray challenge = gate.readAll();
    // A frame is '#', a counter digit, the payload and '!'. The answer to the greeting is sent as
    // frame 0.
    gate.write("#0" + AnswerGateChallenge(challenge, phrases) + '!');
    QByteArray frames;
    waitUntil([&] {
        gate.waitForReadyRead(50);
        frames += gate.readAll();
        return frames.endsWith('!');
    });
    ASSERT_TRUE(frames.startsWith('#')) << frames.toStdString();
    // The reply frame is decoded with the coder built from the same deployment as the challenge
    // phrases.
    const TDefaultMessage reply = coder->DecodeMessage(frames.mid(1, 44));
    EXPECT_EQ(reply.Ident, 505);
    EXPECT_EQ(reply.Recog, -2);

    // The admin status lists each answer received, with whether it was verified and the counter it
    // came with.
    const json status =
        json::parse(fetch(publisher.url() + QStringLiteral("/__admin/gate/s1")).body.toStdString());
    EXPECT_EQ(status["answers"][0]["verified"], true);
    EXPECT_EQ(status["answers"][0]["counter"], "0");

    // Queues two actions on the open connection: raw bytes, then a close. The client must receive
    // exactly those bytes, and then the connection must end.
    fetch(publisher.url() + QStringLiteral("/__admin/gate/s1"), {},
          R"([{"raw": "garbage"}, {"close": true}])", true);
    QByteArray rest;
    waitUntil([&] {
        gate.waitForReadyRead(50);
        rest += gate.readAll();
        return gate.state() != QAbstractSocket::ConnectedState;
    });
    EXPECT_EQ(rest, QByteArray("garbage"));
    EXPECT_NE(gate.state(), QAbstractSocket::ConnectedState);

    QTcpSocket wrong;
    wrong.connectToHost(QHostAddress::LocalHost, publisher.gatePort("s1"));
    ASSERT_TRUE(wrong.waitForConnected(5000));
    ASSERT_TRUE(wrong.waitForReadyRead(5000));
    wrong.readAll();
    // More frames in the same read as the refused answer: the gate closes the connection while
    // still walking that read.
    wrong.write("#1NotTheAnswer!#2more!#3more!");
    waitUntil([&] {
        wrong.waitForReadyRead(50);
        return wrong.state() != QAbstractSocket::ConnectedState;
    });
    // A 200 here shows that the publisher survived closing a connection while still walking its
    // read. Only one new answer is recorded, and it is unverified.
    const Fetched afterWrong = fetch(publisher.url() + QStringLiteral("/__admin/gate/s1"));
    ASSERT_EQ(afterWrong.status, 200) << publisher.process().readAllStandardError().toStdString();
    const json after = json::parse(afterWrong.body.toStdString());
    EXPECT_EQ(after["answers"][1]["verified"], false);
    EXPECT_EQ(after["answers"].size(), 2u) << "frames after a refused answer are not taken";

    // A close among the answer's actions, with frames behind the answer in the same read.
    QTcpSocket closed;
    closed.connectToHost(QHostAddress::LocalHost, publisher.gatePort("closer"));
    ASSERT_TRUE(closed.waitForConnected(5000));
    ASSERT_TRUE(closed.waitForReadyRead(5000));
    // After a verified answer the closer gate closes the connection. The frames behind the answer
    // are not recorded, and no connection is left open.
    closed.write("#0" + AnswerGateChallenge(closed.readAll(), phrases) + "!#1more!#2more!");
    waitUntil([&] {
        closed.waitForReadyRead(50);
        return closed.state() != QAbstractSocket::ConnectedState;
    });
    EXPECT_NE(closed.state(), QAbstractSocket::ConnectedState);
    const Fetched afterClose = fetch(publisher.url() + QStringLiteral("/__admin/gate/closer"));
    ASSERT_EQ(afterClose.status, 200) << publisher.process().readAllStandardError().toStdString();
    const json closer = json::parse(afterClose.body.toStdString());
    EXPECT_EQ(closer["answers"].size(), 1u);
    EXPECT_EQ(closer["connections"], 0);
}

TEST(Publisher, SlowAndStalledAnswersAndACleanStop)
{
    // /slow.json waits 300 ms before answering. /stuck.json sends its head and 3 bytes of the
    // body, then stalls, and stallLimitMs of 300 ends the stall.
    PublisherProcess publisher(json::parse(R"({"stallLimitMs": 300, "faults": [
        {"path": "/slow.json", "delayMs": 300},
        {"path": "/stuck.json", "stall": true, "cutAfter": 3}]})"));
    writeContent(publisher, QStringLiteral("slow.json"), "{}");
    writeContent(publisher, QStringLiteral("stuck.json"), "{\"a\": 1}");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(fetch(publisher.url() + QStringLiteral("/slow.json")).status, 200);
    EXPECT_GE(clock.elapsed(), 300);
    // A plain socket sees exactly what the stall sends: the head, three bytes, then a close.
    const QByteArray received = rawGet(publisher, "/stuck.json");
    // The head announces all 8 bytes of {"a": 1}, but only the first 3 follow before the close.
    // The next fetch gets the whole body.
    EXPECT_TRUE(received.contains("Content-Length: 8\r\n")) << received.toStdString();
    EXPECT_TRUE(received.endsWith("\r\n\r\n{\"a")) << received.toStdString();
    EXPECT_EQ(fetch(publisher.url() + QStringLiteral("/stuck.json")).body, QByteArray("{\"a\": 1}"));

    QProcess &process = publisher.process();
    // A terminate signal must end the publisher normally, with exit code 0 and "stopping" on
    // standard error.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardError().contains("stopping"));

    QProcess help;
    help.start(QStringLiteral(PUBLISHER_PATH), {QStringLiteral("--help")});
    help.waitForFinished(10000);
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().startsWith("usage: zel-publisher"));
}

// What a test program under Wine needs, which reads no pipe of a Linux program and cannot signal
// it: the ports in a file, the log in a file, a stop by request, and an end of its own.
TEST(Publisher, PortsFileLogFileAndStopsByRequestOrByItself)
{
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("publisher.json")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // The content root is given relative to the configuration, and the test creates it in the same
    // temporary directory.
    config.write(R"({"contentRoot": "content", "gates": [{"name": "g1"}]})");
    config.close();
    QDir(dir.path()).mkpath(QStringLiteral("content"));
    QFile(dir.filePath(QStringLiteral("content/a.txt"))).open(QIODevice::WriteOnly);
    const QString portsFile = dir.filePath(QStringLiteral("ports.json"));
    const QString logFile = dir.filePath(QStringLiteral("publisher.log"));

    QProcess process;
    process.start(QStringLiteral(PUBLISHER_PATH), {config.fileName(), QStringLiteral("--ports-file"),
                                                   portsFile, QStringLiteral("--log-file"), logFile});
    // The first line on standard output is the ports JSON, which gives the HTTP port and each
    // gate's port. The ports file must hold the same line.
    ASSERT_TRUE(process.waitForReadyRead(10000)) << process.readAllStandardError().toStdString();
    const QByteArray printed = process.readLine().trimmed();
    waitUntil([&] { return QFileInfo::exists(portsFile); });
    QFile ports(portsFile);
    ASSERT_TRUE(ports.open(QIODevice::ReadOnly));
    EXPECT_EQ(ports.readAll().trimmed(), printed) << "the file holds the line printed";
    const json parsed = json::parse(printed.toStdString());
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(parsed["http"].get<int>());
    EXPECT_GT(parsed["gates"]["g1"].get<int>(), 0);

    EXPECT_EQ(fetch(url + QStringLiteral("/a.txt")).status, 200);
    EXPECT_EQ(fetch(url + QStringLiteral("/missing.txt")).status, 404);
    const auto logged = [&] {
        QFile log(logFile);
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    };
    // Waits until the log file shows the 404 line. Both request lines must then appear in order.
    waitUntil([&] { return logged().contains("REQ /missing.txt 404\n"); });
    EXPECT_TRUE(logged().contains("REQ /a.txt 200\nREQ /missing.txt 404\n")) << logged().toStdString();

    // A GET on stop is refused with 405. Only a POST stops the publisher.
    EXPECT_EQ(fetch(url + QStringLiteral("/__admin/stop")).status, 405) << "a stop is posted";
    const Fetched stop = fetch(url + QStringLiteral("/__admin/stop"), {}, "{}", true);
    EXPECT_EQ(stop.status, 200);
    // It may have ended already while the answer was read.
    ASSERT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(10000))
        << logged().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(logged().contains("stopping")) << logged().toStdString();
    // With --log-file set, nothing goes to standard error.
    EXPECT_EQ(process.readAllStandardError(), QByteArray()) << "the log goes to its file only";

    // A publisher whose test died without stopping it ends by itself.
    QProcess orphan;
    // --exit-after 1 must make the publisher end by itself within the 10-second wait, with exit
    // code 0. A value that is not a number exits with 2.
    orphan.start(QStringLiteral(PUBLISHER_PATH),
                 {config.fileName(), QStringLiteral("--exit-after"), QStringLiteral("1")});
    ASSERT_TRUE(orphan.waitForFinished(10000));
    EXPECT_EQ(orphan.exitCode(), 0) << orphan.readAllStandardError().toStdString();

    QProcess wrong;
    wrong.start(QStringLiteral(PUBLISHER_PATH),
                {config.fileName(), QStringLiteral("--exit-after"), QStringLiteral("soon")});
    ASSERT_TRUE(wrong.waitForFinished(10000));
    EXPECT_EQ(wrong.exitCode(), 2);
}

TEST(Publisher, DemoContentHangsTogether)
{
    QFile file(QStringLiteral(DEMO_PUBLISHER_DIR "/config.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    json config = json::parse(file.readAll().toStdString());
    // The demo configuration is used with an absolute content root and every port set to 0. Each
    // test run then gets ports of its own.
    config["contentRoot"] = DEMO_PUBLISHER_DIR "/content";
    config["httpPort"] = 0;
    for (json &gate : config["gates"])
        gate["port"] = 0;
    PublisherProcess publisher(config);

    const json mod = json::parse(fetch(publisher.url() + QStringLiteral("/mod.json")).body.toStdString());
    const QString srvlist = QString::fromStdString(mod["modData"][0]["srvlist"]);
    // The demo documents are served with the running publisher's own address and gate ports
    // written into them. The first server uses gate s1, and the fifth uses gate test.
    EXPECT_EQ(srvlist, publisher.url() + QStringLiteral("/srvlist.json"));
    const json servers = json::parse(fetch(srvlist).body.toStdString());
    EXPECT_EQ(servers["serverData"][0]["port"], std::to_string(publisher.gatePort("s1")));
    EXPECT_EQ(servers["serverData"][4]["port"], std::to_string(publisher.gatePort("test")));
    // One server leaves its host to the name the launcher generates.
    TServerInfo root;
    // The server list is loaded with a callback that gives the loopback host. One server must come
    // out under the generated host name, on s1's port.
    root.LoadServerListFromJSONString(QString::fromStdString(servers.dump()),
                                      [] { return QStringLiteral("127.0.0.1"); });
    const auto &items = root.ServerList.items();
    const auto generated = std::find_if(items.begin(), items.end(), [](const TServerItem &item) {
        return item.Host == QStringLiteral("s5-demo.localhost");
    });
    ASSERT_NE(generated, items.end());
    EXPECT_EQ(generated->Port, publisher.gatePort("s1"));

    const json update =
        json::parse(fetch(publisher.url() + QStringLiteral("/update.json")).body.toStdString());
    const Fetched notice = fetch(QString::fromStdString(update["UpdateItem"][0]["Url"]));
    // The update notice's MD5, as uppercase hex, must equal the Md5 listed for it in update.json.
    EXPECT_EQ(
        QString::fromLatin1(QCryptographicHash::hash(notice.body, QCryptographicHash::Md5).toHex().toUpper()),
        QString::fromStdString(update["UpdateItem"][0]["Md5"]));
    const Fetched package = fetch(QString::fromStdString(mod["resUrl_pc"]));
    EXPECT_EQ(package.status, 200);
    EXPECT_TRUE(package.body.contains("ZelQarix/GameClient.exe"));

    // Pages and answers for the net-disk and album download backends point back at the publisher.
    EXPECT_TRUE(fetch(publisher.url() + QStringLiteral("/netdisk/baidu.html"))
                    .body.contains("\\\"dlink\\\":\\\"http://127.0.0.1:"));
    EXPECT_TRUE(fetch(publisher.url() + QStringLiteral("/share/downloadfile?nid=90210&shorturl=zel360demo"))
                    .body.contains("\"downloadurl\":\"http://127.0.0.1:"));
    EXPECT_TRUE(fetch(publisher.url() + QStringLiteral("/picture/detail/zeldemo"))
                    .body.contains("\"img_src_ac\":\"http://"));
    EXPECT_TRUE(fetch(publisher.url() + QStringLiteral("/album/1.bmp")).body.startsWith("BM"));

    Deployment deployment;
    deployment.accountApi = publisher.url();
    // The demo account logs in with the app key from the demo configuration and must have age
    // status 2.
    TZelGameSdk sdk(1001, QString::fromStdString(config["appKey"]), 1001, 0, deployment);
    const json login = json::parse(
        sdk.User_login(QStringLiteral("demo"), QStringLiteral("demo123"), QStringLiteral("d")).toStdString());
    EXPECT_EQ(login["data"]["age_status"], 2);
}
