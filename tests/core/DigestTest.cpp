#include "core/Digest.h"
#include "core/ZelError.h"

#include "support/QtPrinters.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zel;

TEST(Digest, Md5OfTextUsesTheAnsiBytes)
{
    EXPECT_EQ(MD5OfText(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(MD5OfText(QStringLiteral("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(MD5OfText(QStringLiteral("客户端")), QStringLiteral("EC5B6F2A27E1992E9AA25CF302C96DAE"));
}

TEST(Digest, Md5OfFileAcrossBlocks)
{
    QTemporaryDir dir;
    for (qsizetype size : {0, 1, 102400, 102401, 350000}) {
        QByteArray data(size, Qt::Uninitialized);
        QRandomGenerator gen{quint32(size)};
        for (auto &b : data)
            b = char(gen.bounded(256));
        const QString path = dir.filePath(QStringLiteral("f%1").arg(size));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        const QString expected =
            QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().toUpper());
        EXPECT_EQ(MD5OfFile(path), expected) << size;
    }
    EXPECT_THROW(MD5OfFile(dir.filePath(QStringLiteral("absent"))), ZelError);
}

TEST(Digest, HmacSha1MatchesTheOpenSslTool)
{
    // Computed with: printf '%s' MESSAGE | openssl dgst -sha1 -hmac KEY (UTF-8 key and message).
    const struct {
        QByteArray key;
        QByteArray message;
        const char *hmac;
    } cases[] = {
        {"demo-key", "appid=1001&game_id=7&phone=13800000000", "418e102f03946d620e858fe0e8d1cd63653459bd"},
        {"",
         "answer=&appid=1&code=0&game_id=2&phone=1&question=", "d0b3b649322b629b8582cbe0c4906607f02ba4ee"},
        {QByteArray(100, 'k'), "long key is hashed first", "db17b109fb15d0ddb8ac5b8362ed4cae78d49d7e"},
        {"密钥", "username=张三", "526b7fdbdcc4a4ff6841b1ac40da0615dc7d2821"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HmacSha1Hex(c.key, c.message), QString::fromLatin1(c.hmac)) << c.message.toStdString();
}

TEST(Digest, Md5BehindHashesEveryBlockInOrder)
{
    // 40 blocks of 512 KiB: more than the queue holds, so add() has to wait for the worker.
    // The caller refills its block after each add, as a download does; the queued copy must
    // not change. The value was computed with Python's hashlib.
    QByteArray block(1 << 19, Qt::Uninitialized);
    Md5Behind md5;
    Md5Behind abandoned;
    for (int i = 0; i < 40; ++i) {
        for (qsizetype j = 0; j < block.size(); ++j)
            block[j] = char((i * 7 + j) % 251);
        md5.add(block);
        if (i < 20)
            abandoned.add(block);
    }
    EXPECT_EQ(md5.finishHex(), QStringLiteral("E1FB481373C96A7F81E6D65BD7B8B42D"));
}
