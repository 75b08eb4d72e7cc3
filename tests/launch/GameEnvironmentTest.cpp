/*
 * Checks the launcher's environment file end to end: the Block TEA cipher and its byte sizes, the
 * file written as a fixed header followed by the cipher text, the JSON of GameEnvironment with its
 * members in a fixed order, the errors that name each kind of damage, and the log lines that hide
 * the token and app key. WriteGameEnv needs the ZelQarix folder under the game path and replaces
 * any older file there.
 */
#include "launch/GameEnvironment.h"
#include "core/Log.h"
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

    // Plain bytes are padded with zeros to whole words and one length word follows: 5 and 8 bytes
    // give 8 plus 4, 9 gives 12 plus 4, and 1 gives 4 plus 4.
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
    // Empty input encrypts to nothing.
    EXPECT_TRUE(XxteaEncrypt(QByteArray(), "k").isEmpty());
    // A wrong key gives no value rather than scrambled bytes.
    EXPECT_FALSE(XxteaDecrypt(XxteaEncrypt("abcdefgh", "k"), "other key").has_value());
}

TEST(Xxtea, EnvironmentFileOfAShortTextByteForByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("env.json"));
    WriteEncryptedFile(path, QStringLiteral("[1,2]"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Computed with a dozen lines of Python outside this code base: the corrected Block TEA as
    // published (checked against the all-zero vector above) over the words of "[1,2]" followed
    // by three zero bytes and the length word 5, key "mT3qW8zKe2" plus six zero bytes, words
    // little-endian, after the header "Vb7Hn2Rd".
    EXPECT_EQ(file.readAll().toHex(), QByteArray("566237486e3252642288ca5afa2dcfbc3d8c048e"));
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
    // There are 22 members in all; the checks above pin the first six, the last one and the title.
    EXPECT_EQ(nlohmann::json::parse(json.toStdString()).size(), 22u);
    EXPECT_EQ(EnvironmentResolution(QStringLiteral("800x600")), QStringLiteral("800x600"));
    // A '*' between width and height becomes 'x'; a text already in 'x' form is kept.
    EXPECT_EQ(EnvironmentResolution(QStringLiteral("1280*720")), QStringLiteral("1280x720"));
}

TEST(GameEnvironment, FileLayoutAndReplacement)
{
    QTemporaryDir dir;
    const QString fen = dir.path() + u'/';
    GameEnvironment env;
    env.user_name = QStringLiteral("玩家");
    // Without the ZelQarix folder the write must raise an error.
    EXPECT_FALSE(errorOf([&] { WriteGameEnv(fen, env); }).isEmpty()) << "ZelQarix folder missing";

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ZelQarix")));
    const QString path = dir.filePath(QStringLiteral("ZelQarix/env.json"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old 4000-byte file is far longer than the new one, so the size check below shows the
    // file is replaced and not overwritten in place.
    old.write(QByteArray(4000, 'x'));
    old.close();
    WriteGameEnv(fen, env);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Windows replaces no file that is still open.
    file.close();
    EXPECT_TRUE(bytes.startsWith("Vb7Hn2Rd"));
    const QByteArray json = GameEnvironmentJson(env);
    // This is the header, then the JSON bytes rounded up to words plus one length word: a 101-byte
    // JSON gives 8 + (26 + 1) * 4 = 116.
    EXPECT_EQ(bytes.size(), 8 + ((json.size() + 3) / 4 + 1) * 4);
    EXPECT_EQ(ReadEncryptedFile(bytes), QString::fromUtf8(json));

    for (int length : {5, 8, 9}) {
        WriteEncryptedFile(path, QString(length, u'a'));
        // Five and eight bytes take three words (8 + 12 = 20), while nine take four (8 + 16 = 24).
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

TEST(GameEnvironment, LogLinesMaskTheTokenAndTheAppKey)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ZelQarix")));
    const QString logName = dir.filePath(QStringLiteral("zel.log"));
    // The sink takes its file name from ZELLOGIN_LOG; it is detached and the variable cleared
    // before the file is read, so later tests do not write to this file.
    qputenv("ZELLOGIN_LOG", logName.toUtf8());
    ASSERT_TRUE(AttachLogSinkFromEnvironment());
    GameEnvironment env;
    env.appid = 1001;
    env.token = QStringLiteral("tok-5f1e9a");
    env.appkey = QStringLiteral("key-77c0d2");
    env.user_name = QStringLiteral("player1");
    WriteGameEnv(dir.path() + u'/', env);
    SetLogSink(nullptr);
    qunsetenv("ZELLOGIN_LOG");

    QFile file(logName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(log.contains(u"tok-5f1e9a")) << log.toStdString();
    EXPECT_FALSE(log.contains(u"key-77c0d2"));
    // The lines are still there, with what is not secret.
    EXPECT_TRUE(log.contains(u" appkey ***\n"));
    EXPECT_TRUE(log.contains(u" appid 1001\n"));
    EXPECT_TRUE(log.contains(u"\"token\":\"***\""));
    EXPECT_TRUE(log.contains(u"\"user_name\":\"player1\""));
    // Anyone holding a launcher has the file key, so the cipher text would give the token away.
    EXPECT_TRUE(log.contains(u"写入内容 Vb7Hn2Rd***\n"));
}
