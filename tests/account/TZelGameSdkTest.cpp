#include "account/TZelGameSdk.h"
#include "core/Digest.h"

#include "support/MiniHttpServer.h"
#include "support/QtPrinters.h"

#include <QElapsedTimer>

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

    TZelGameSdk sdk(1001, QStringLiteral("demo-key"), 7, 0, Deployment{});
    EXPECT_EQ(sdk.BuildSign(R"({"appid":1001,"game_id":7,"phone":"13800000000"})"),
              HmacSha1Hex("demo-key", "appid=1001&game_id=7&phone=13800000000"));
}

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
        EXPECT_EQ(r.headers.contains("x-token"), i == 4) << expected[i].path;
        json body = json::parse(r.body.toStdString());
        const std::string sign = body["sign"];
        body.erase("sign");
        EXPECT_EQ(body, json::parse(expected[i].members)) << expected[i].path;
        EXPECT_EQ(QString::fromStdString(sign), sdk.BuildSign(QByteArray::fromStdString(body.dump())));
        EXPECT_FALSE(r.body.contains("\\u")) << "non-ASCII must travel as UTF-8";
    }
    EXPECT_EQ(server.requests()[4].headers.value("x-token"), "tok-1");
}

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

TEST(TZelGameSdk, PublicAddressFromTheEchoPageIsCached)
{
    MiniHttpServer server;
    server.respond({200, "<html><body>no markers here</body></html>"});
    server.respond({200, "<html><h1>Your IP</h1><h2> 203.0.113.7 </h2></html>"});
    TZelGameSdk sdk(1, QStringLiteral("k"), 2, 3, deploymentFor(server), kQuick);

    EXPECT_EQ(sdk.GetIp(), QString());
    EXPECT_EQ(sdk.GetIp(), QStringLiteral("203.0.113.7"));
    EXPECT_EQ(sdk.GetIp(), QStringLiteral("203.0.113.7"));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].path, "/static/customercare/yourIP.asp");
}
