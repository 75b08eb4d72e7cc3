/*
 * Checks TZelGameSdk's request signing and HTTP handling against MiniHttpServer, which answers
 * with queued ScriptedResponses in order and records each request. deploymentFor points both the
 * account API (with a trailing slash) and the address echo page at one server. SignString sorts
 * members case-insensitively and joins them as key=value pairs with "&", leaving text unquoted.
 * Each request's body must hold exactly its signed members plus a sign that BuildSign reproduces.
 * The kQuick bounds let silent or cut answers fail fast, and one test attaches a log from
 * ZELLOGIN_LOG and searches it for each secret.
 */
#include "account/TZelGameSdk.h"
#include "core/Log.h"

#include "support/MiniHttpServer.h"
#include "support/QtPrinters.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zel;
using json = nlohmann::json;

namespace {

Deployment deploymentFor(const MiniHttpServer &server)
{
    Deployment d;
    d.accountApi = server.url() + u'/';
    d.ipEcho = server.url();
    return d;
}

// Short bounds so that silent servers end the test quickly.
const TZelGameSdk::Timeouts kQuick{300, 300, 200, 200, 300};

} // namespace

// Numbers are written as they stand, empty strings give "key=", and a quote inside a value stays
// raw. Non-ASCII text is kept as is, and "A" sorts before "b" despite its case.
TEST(TZelGameSdk, SignStringsOfTheFiveOperations)
{
    EXPECT_EQ(TZelGameSdk::SignString(R"({"appid":1001,"game_id":7,"phone":"13800000000"})"),
              QStringLiteral("appid=1001&game_id=7&phone=13800000000"));
    EXPECT_EQ(TZelGameSdk::SignString(
                  R"({"answer":"","appid":1,"code":4321,"game_id":2,"phone":"139","question":""})"),
              QStringLiteral("answer=&appid=1&code=4321&game_id=2&phone=139&question="));
    // Case-insensitive order, text values unquoted and unescaped.
    EXPECT_EQ(TZelGameSdk::SignString(R"({"b":"x\"y","A":2,"c":"张三"})"),
              QStringLiteral("A=2&b=x\"y&c=张三"));

    // Known answers from the openssl tool over the sign string's UTF-8 bytes, for example
    //   printf '%s' 'appid=1001&game_id=7&phone=13800000000' | openssl dgst -sha1 -hmac demo-key
    // (the 70-byte key as python3 -c "print('k'*70)").
    const struct {
        QString key;
        const char *members;
        const char *sign;
    } cases[] = {
        {QStringLiteral("demo-key"), R"({"appid":1001,"game_id":7,"phone":"13800000000"})",
         "418e102f03946d620e858fe0e8d1cd63653459bd"},
        {QStringLiteral("demo-key"),
         R"({"answer":"","appid":1,"code":4321,"game_id":2,"phone":"139","question":""})",
         "a2e39ca45f05f16e146b3b1ebe6a14baed2c3910"},
        {QStringLiteral("密钥-key"),
         R"({"appid":1001,"game_id":7,"idcard":"11010519491231002X","name":"张三"})",
         "727b714e705175865f61c05cd4f07ae899da94ed"},
        {QString(70, u'k'), R"({"appid":1001,"game_id":7,"phone":"13800000000"})",
         "90a96b3e13e3ba8c673b46618b9e45b54afbe4ea"},
    };
    // The 70-character key is longer than SHA-1's 64-byte block, so HMAC hashes it first; that
    // case checks the long-key path.
    for (const auto &c : cases)
        EXPECT_EQ(TZelGameSdk(1001, c.key, 7, 0, Deployment{}).BuildSign(c.members), QLatin1String(c.sign))
            << c.members;
}

// Each SDK call sends one POST with a JSON body to its own path. Username, password and phone are
// trimmed but device_id is not, and promote_id is the fourth constructor argument written as text.
TEST(TZelGameSdk, RequestsCarryExactlyTheirSignedMembers)
{
    MiniHttpServer server;
    for (int i = 0; i < 5; ++i)
        server.respond({200, R"({"code":200,"msg":"成功"})"});
    TZelGameSdk sdk(1001, QStringLiteral("demo-key"), 7, 0, deploymentFor(server));

    EXPECT_EQ(
        sdk.User_login(QStringLiteral("  player1 "), QStringLiteral(" secret "), QStringLiteral(" dev== ")),
        QStringLiteral(R"({"code":200,"msg":"成功"})"));
    sdk.User_sendsms(QStringLiteral(" 13800000000 "));
    sdk.User_PhoneReg(QStringLiteral("13800000000"), 4321, QString(), QString());
    sdk.User_PhoneLogin(QStringLiteral("13800000000"), 4321);
    sdk.User_Identification(QStringLiteral("张三"), QStringLiteral("11010519491231002X"),
                            QStringLiteral("tok-1"));

    const struct {
        const char *path;
        const char *members;
    } expected[] = {
        {"/api/user/login",
         R"({"appid":1001,"device_id":" dev== ","game_id":7,"password":"secret","promote_id":"0","username":"player1"})"},
        {"/api/user/sendsms", R"({"appid":1001,"game_id":7,"phone":"13800000000"})"},
        {"/api/user/phoneReg",
         R"({"answer":"","appid":1001,"code":4321,"game_id":7,"phone":"13800000000","question":""})"},
        {"/api/user/phoneLogin", R"({"appid":1001,"code":4321,"game_id":7,"phone":"13800000000"})"},
        {"/api/user/identification",
         R"({"appid":1001,"game_id":7,"idcard":"11010519491231002X","name":"张三"})"},
    };
    ASSERT_EQ(server.requests().size(), 5);
    for (int i = 0; i < 5; ++i) {
        const RecordedRequest &r = server.requests()[i];
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, expected[i].path);
        EXPECT_EQ(r.headers.value("content-type"), "application/json");
        // Only the identification request carries x-token, holding the token passed to
        // User_Identification.
        EXPECT_EQ(r.headers.contains("x-token"), i == 4) << expected[i].path;
        json body = json::parse(r.body.toStdString());
        const std::string sign = body["sign"];
        body.erase("sign");
        EXPECT_EQ(body, json::parse(expected[i].members)) << expected[i].path;
        // nlohmann's dump writes object keys in sorted order, so re-signing the body without sign
        // must reproduce the sign it carried.
        EXPECT_EQ(QString::fromStdString(sign), sdk.BuildSign(QByteArray::fromStdString(body.dump())));
        EXPECT_FALSE(r.body.contains("\\u")) << "non-ASCII must travel as UTF-8";
    }
    EXPECT_EQ(server.requests()[4].headers.value("x-token"), "tok-1");
}

// The body comes back whatever the status. A redirect is returned rather than followed, a silent
// server yields an empty string within the quick bounds, and so does a refused connection.
TEST(TZelGameSdk, AnswersWhateverTheStatusAndNothingWithoutOne)
{
    MiniHttpServer server;
    server.respond({500, R"({"code":500,"msg":"内部错误"})"});
    server.respond({302, "moved", {{"Location", "/elsewhere"}}});
    server.respond(ScriptedResponse::silence());
    TZelGameSdk sdk(1, QStringLiteral("k"), 2, 3, deploymentFor(server), kQuick);

    EXPECT_EQ(sdk.User_sendsms(QStringLiteral("1")), QStringLiteral(R"({"code":500,"msg":"内部错误"})"));
    EXPECT_EQ(sdk.User_sendsms(QStringLiteral("1")), QStringLiteral("moved"));
    EXPECT_EQ(server.requests().size(), 2) << "the redirect must not be followed";

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(sdk.User_sendsms(QStringLiteral("1")), QString());
    EXPECT_LT(clock.elapsed(), 5000);

    Deployment refused;
    refused.accountApi = QStringLiteral("http://127.0.0.1:1");
    TZelGameSdk nowhere(1, QStringLiteral("k"), 2, 3, refused, kQuick);
    EXPECT_EQ(nowhere.User_login(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")), QString());
}

TEST(TZelGameSdk, AnswersCutShortAreNoAnswers)
{
    // Every answer announces its whole body and stops after both markers: a plain socket, since
    // the network manager sends a GET again when its connection drops.
    MiniHttpServer server;
    const QByteArray page = "<h2>203.0.113.7</h2>" + QByteArray(2000, ' ');
    // Every later request gets the same cut answer, so all six calls, GetIp included, must return
    // empty.
    server.respondToTheRest(ScriptedResponse::cut(200, page, 40));
    TZelGameSdk sdk(1, QStringLiteral("k"), 2, 3, deploymentFor(server), kQuick);
    EXPECT_EQ(sdk.GetIp(), QString());
    EXPECT_EQ(sdk.User_login(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")), QString());
    EXPECT_EQ(sdk.User_sendsms(QStringLiteral("1")), QString());
    EXPECT_EQ(sdk.User_PhoneReg(QStringLiteral("1"), 2, QString(), QString()), QString());
    EXPECT_EQ(sdk.User_PhoneLogin(QStringLiteral("1"), 2), QString());
    EXPECT_EQ(sdk.User_Identification(QStringLiteral("n"), QStringLiteral("i"), QStringLiteral("t")),
              QString());

    MiniHttpServer failing;
    failing.respondToTheRest(ScriptedResponse::cut(500, R"({"code":500,"msg":"内部错误"})" + page, 30));
    TZelGameSdk cut(1, QStringLiteral("k"), 2, 3, deploymentFor(failing), kQuick);
    EXPECT_EQ(cut.User_sendsms(QStringLiteral("1")), QString()) << "an error page cut short";
    // At least six, because a GET may be sent again after its connection drops.
    EXPECT_GE(server.requests().size(), 6);
}

// A 404 page's h2 is not taken as an address, and a page without the markers gives nothing. The h2
// text is trimmed and then cached, so the fourth call sends no request.
TEST(TZelGameSdk, PublicAddressFromTheEchoPageIsCached)
{
    MiniHttpServer server;
    server.respond({404, "<html><h2>Not Found</h2></html>"});
    server.respond({200, "<html><body>no markers here</body></html>"});
    server.respond({200, "<html><h1>Your IP</h1><h2> 203.0.113.7 </h2></html>"});
    TZelGameSdk sdk(1, QStringLiteral("k"), 2, 3, deploymentFor(server), kQuick);

    EXPECT_EQ(sdk.GetIp(), QString()) << "an error page's heading is not an address";
    EXPECT_EQ(sdk.GetIp(), QString());
    EXPECT_EQ(sdk.GetIp(), QStringLiteral("203.0.113.7"));
    EXPECT_EQ(sdk.GetIp(), QStringLiteral("203.0.113.7"));
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].path, "/static/customercare/yourIP.asp");
}

TEST(TZelGameSdk, SecretsNeverReachTheLog)
{
    QTemporaryDir dir;
    const QString logName = dir.filePath(QStringLiteral("zel.log"));
    // AttachLogSinkFromEnvironment opens the file named by ZELLOGIN_LOG and returns true on
    // success.
    qputenv("ZELLOGIN_LOG", logName.toUtf8());
    ASSERT_TRUE(AttachLogSinkFromEnvironment());
    MiniHttpServer server;
    server.respondToTheRest({200, R"({"code":200,"msg":"成功"})"});
    TZelGameSdk sdk(1001, QStringLiteral("ak-51f0e2"), 7, 0, deploymentFor(server), kQuick);
    sdk.User_login(QStringLiteral("player1"), QStringLiteral("pw-9c1d7a"), QStringLiteral("dev"));
    sdk.User_sendsms(QStringLiteral("13800000000"));
    sdk.User_PhoneReg(QStringLiteral("13800000000"), 482913, QString(), QString());
    sdk.User_PhoneLogin(QStringLiteral("13800000000"), 482913);
    sdk.User_Identification(QStringLiteral("张三"), QStringLiteral("11010519491231002X"),
                            QStringLiteral("xt-3b7e44"));
    sdk.GetIp();
    // The sink is detached and the variable removed before the file is read, so later tests do not
    // log into this file.
    SetLogSink(nullptr);
    qunsetenv("ZELLOGIN_LOG");

    ASSERT_EQ(server.requests().size(), 6);
    QFile file(logName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    // App key, password, SMS code and token must all be absent from the log.
    for (const char *secret : {"ak-51f0e2", "pw-9c1d7a", "482913", "xt-3b7e44"})
        EXPECT_FALSE(log.contains(secret)) << secret;
}
