#include "launch/GameEnvironment.h"
#include "core/ZelError.h"
#include "launch/Xxtea.h"

#include "support/ErrorOf.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zel;

TEST(Xxtea, KnownAnswerAndRoundTrips)
{
    // The published all-zero vector of the corrected Block TEA.
    TUint32Array words{0, 0};
    XxteaEncryptWords(words, {0, 0, 0, 0});
    EXPECT_EQ(words, TUint32Array({0x053704ab, 0x575d8c80}));
    XxteaDecryptWords(words, {0, 0, 0, 0});
    EXPECT_EQ(words, TUint32Array({0, 0}));

    const struct {
        int length;
        int cipherBytes;
    } sizes[] = {{5, 12}, {8, 12}, {9, 16}, {1, 8}};
    for (const auto &s : sizes) {
        const QByteArray data(s.length, 'q');
        const QByteArray cipher = XxteaEncrypt(data, "mT3qW8zKe2");
        EXPECT_EQ(cipher.size(), s.cipherBytes) << s.length;
        EXPECT_EQ(XxteaDecrypt(cipher, "mT3qW8zKe2"), data);
    }
    EXPECT_TRUE(XxteaEncrypt(QByteArray(), "k").isEmpty());
    EXPECT_FALSE(XxteaDecrypt(XxteaEncrypt("abcdefgh", "k"), "other key").has_value());
}

TEST(GameEnvironment, MembersInOrderWithUtf8Text)
{
    GameEnvironment env;
    env.appid = 1001;
    env.promoteid = 12;
    env.serverId = 7;
    env.gameid = QStringLiteral("g1");
    env.title = QStringLiteral("热血一区");
    env.port = 7000;
    const QByteArray json = GameEnvironmentJson(env);
    EXPECT_TRUE(
        json.startsWith(R"({"appid":1001,"promoteid":12,"resolution":"1024x768","serverId":7,"gameid":"g1",)"
                        R"("oper_mode":1,)"))
        << json.toStdString();
    EXPECT_TRUE(json.endsWith(R"("boxlogin":"0"})"));
    EXPECT_TRUE(json.contains("\"title\":\"" + QStringLiteral("热血一区").toUtf8() + '"'));
    EXPECT_FALSE(json.contains("\\u"));
    EXPECT_EQ(nlohmann::json::parse(json.toStdString()).size(), 22u);
    EXPECT_EQ(EnvironmentResolution(QStringLiteral("800x600")), QStringLiteral("800x600"));
    EXPECT_EQ(EnvironmentResolution(QStringLiteral("1280*720")), QStringLiteral("1280x720"));
}

TEST(GameEnvironment, FileLayoutAndReplacement)
{
    QTemporaryDir dir;
    const QString fen = dir.path() + u'/';
    GameEnvironment env;
    env.user_name = QStringLiteral("玩家");
    EXPECT_FALSE(errorOf([&] { WriteGameEnv(fen, env); }).isEmpty()) << "ZelQarix folder missing";

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ZelQarix")));
    const QString path = dir.filePath(QStringLiteral("ZelQarix/env.json"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(4000, 'x'));
    old.close();
    WriteGameEnv(fen, env);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("Vb7Hn2Rd"));
    const QByteArray json = GameEnvironmentJson(env);
    EXPECT_EQ(bytes.size(), 8 + ((json.size() + 3) / 4 + 1) * 4);
    EXPECT_EQ(ReadEncryptedFile(bytes), QString::fromUtf8(json));

    for (int length : {5, 8, 9}) {
        WriteEncryptedFile(path, QString(length, u'a'));
        EXPECT_EQ(QFileInfo(path).size(), length == 9 ? 24 : 20) << length;
    }
}

TEST(GameEnvironment, DamagedFilesAreNamedPrecisely)
{
    const QByteArray good = "Vb7Hn2Rd" + XxteaEncrypt("{\"a\":1}", "mT3qW8zKe2");
    EXPECT_EQ(errorOf([&] { ReadEncryptedFile("XXXXXXXX" + good.mid(8)); }),
              QStringLiteral("the header is not Vb7Hn2Rd"));
    EXPECT_TRUE(
        errorOf([&] { ReadEncryptedFile(good.left(good.size() - 1)); }).contains(u"whole number of words"));
    QByteArray flipped = good;
    flipped[good.size() - 1] = char(flipped[good.size() - 1] ^ 0x40);
    EXPECT_TRUE(errorOf([&] { ReadEncryptedFile(flipped); }).contains(u"length word"))
        << errorOf([&] { ReadEncryptedFile(flipped); }).toStdString();
}
