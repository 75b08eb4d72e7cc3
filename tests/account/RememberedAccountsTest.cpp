/*
 * Tests RememberedAccountsStore, which keeps remembered logins as a JSON document enciphered to
 * hexadecimal text under key pams of section UerID in an ini file. The fixture gives the store a
 * lambda that returns the temporary ini path. It reads and writes the raw value through
 * ProfileFile, and it enciphers documents itself with EncryptStrToHex and the store's kKey, so
 * tests can plant values the store must then read. readPlain throws ZelError when it cannot read
 * the value, while readRepaired recovers a cut document. RecordingLog captures log lines for the
 * failure test.
 */
#include "account/RememberedAccountsStore.h"
#include "core/DesText.h"
#include "core/Log.h"
#include "core/ProfileFile.h"
#include "core/ZelError.h"

#include "support/QtPrinters.h"
#include "support/RecordingLog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zel;

namespace {

// Splits on single spaces, giving the expected list of names in stored order.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(u' ');
}

class RememberedAccounts : public ::testing::Test {
protected:
    void writeIni(const QByteArray &content)
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QString storedValue() const
    {
        // Returns the raw enciphered text, so tests can compare it before and after a save.
        return ProfileFile(ini).readString(QStringLiteral("UerID"), QStringLiteral("pams"));
    }
    void storeDocument(const QString &text) const
    {
        ProfileFile f(ini);
        f.writeString(QStringLiteral("UerID"), QStringLiteral("pams"),
                      EncryptStrToHex(text, RememberedAccountsStore::kKey));
        ASSERT_TRUE(f.save());
    }
    // Uses readPlain, not readRepaired, so it sees exactly what was stored and nothing is written
    // back.
    QStringList names() const
    {
        QStringList out;
        const QList<AccountRecord> records = store.readPlain().value();
        for (const AccountRecord &r : records)
            out << r.acount;
        return out;
    }

    QTemporaryDir dir;
    // Declared after dir, so the temporary directory exists when its filePath is taken.
    QString ini = dir.filePath(QStringLiteral("launcher.ini"));
    RememberedAccountsStore store{[this] { return ini; }};
    RecordingLog log;
    // The second and third arguments come back in saved records as comBoxInfo 3 and gSrvid "12".
    TLinkServerNode node{QStringLiteral("1024*768"), 3, QStringLiteral("12")};
};

} // namespace

// Computed outside our code: the document's GBK bytes enciphered with single DES (ECB, the
// padding bytes each holding the pad length) under the first 8 bytes of the key text, e.g.
//   python3 -c "import sys; sys.stdout.buffer.write(DOC.encode('gbk'))" > doc.bin
//   openssl enc -des-ecb -K $(printf tQm7vDk2 | xxd -p) -provider legacy -provider default
//       -in doc.bin | xxd -p -u
// with DOC =
// {"Username":[{"acount":"外部账号","Pw":"pw1","gSrvid":"7","ResolutionRatio":"1024*768","comBoxInfo":2}]}
TEST_F(RememberedAccounts, ValueWrittenOutsideOurCodeReads)
{
    writeIni(
        "[UerID]\r\npams=611889F0B1C659E0C7DE2F36DF6228D2F63312272ECDC436000E9AD611BFA6B02C20886E87CB2442"
        "7853C88B887047DE441F3DEC31CAFC405108F5681E9F7B372771F47AC066CCFC52E573EE738F4DCE7B528C25F64CC7FA"
        "77727B8409D5F1A2B4C98EC95848123FB129EFAD3FAB6E6A\r\n");
    const QList<AccountRecord> records = store.readRepaired();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].acount, QStringLiteral("外部账号"));
    EXPECT_EQ(records[0].Pw, QStringLiteral("pw1"));
    EXPECT_EQ(records[0].gSrvid, QStringLiteral("7"));
    EXPECT_EQ(records[0].ResolutionRatio, QStringLiteral("1024*768"));
    EXPECT_EQ(records[0].comBoxInfo, 2);
}

// Passing 1 keeps the password and passing 2 stores an empty Pw. Saving demo again updates it in
// place, at index 0, with the node's new gSrvid 40.
TEST_F(RememberedAccounts, RememberBoxDecidesWhetherThePasswordIsKept)
{
    EXPECT_FALSE(store.hasSection());
    store.SavLoginInfm(QStringLiteral("demo"), QStringLiteral("demo123"), 1, node);
    store.SavLoginInfm(QStringLiteral("other"), QStringLiteral("x"), 1, node);
    auto records = store.readPlain().value();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].Pw, QStringLiteral("demo123"));
    EXPECT_EQ(records[0].gSrvid, QStringLiteral("12"));
    EXPECT_EQ(records[0].comBoxInfo, 3);

    node.gSrvid = QStringLiteral("40");
    store.SavLoginInfm(QStringLiteral("demo"), QStringLiteral("demo123"), 2, node);
    records = store.readPlain().value();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].acount, QStringLiteral("demo"));
    EXPECT_EQ(records[0].Pw, QString());
    EXPECT_EQ(records[0].gSrvid, QStringLiteral("40"));
    // The stored value is the enciphered text, never the password itself.
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("demo123"));
}

// Names are compared case-sensitively, so Demo and demo are two records.
TEST_F(RememberedAccounts, SixthAccountPushesOutTheOldestAndNamesDifferingInCaseAreTwo)
{
    for (const char *name : {"a1", "a2", "Demo", "demo", "a5"})
        store.SavLoginInfm(QString::fromLatin1(name), QStringLiteral("p"), 1, node);
    EXPECT_EQ(names(), words("a1 a2 Demo demo a5"));
    // A known account stays where it is.
    store.SavLoginInfm(QStringLiteral("a2"), QStringLiteral("q"), 1, node);
    EXPECT_EQ(names(), words("a1 a2 Demo demo a5"));
    store.SavLoginInfm(QStringLiteral("a6"), QStringLiteral("p"), 1, node);
    // The sixth name drops the first record, a1, and is appended last, keeping five.
    EXPECT_EQ(names(), words("a2 Demo demo a5 a6"));
}

TEST_F(RememberedAccounts, CutDocumentIsRepairedToItsFirstFiveRecords)
{
    // Eight records make more than 2047 hexadecimal digits, so the profile read cuts the value.
    QString doc = QStringLiteral("{\"Username\":[");
    for (int i = 0; i < 8; ++i)
        doc += QStringLiteral(
                   "%1{\"acount\":\"user%2\",\"Pw\":\"%3\",\"gSrvid\":\"1\",\"ResolutionRatio\":\"800x600\","
                   "\"comBoxInfo\":0}")
                   .arg(i ? QStringLiteral(",") : QString())
                   .arg(i)
                   .arg(QString(90, QChar(u'a' + i)));
    doc += QStringLiteral("]}");
    storeDocument(doc);
    ASSERT_GT(storedValue().size(), 2047);
    EXPECT_THROW(store.readPlain(), ZelError);

    // readRepaired salvages the first five records, and the last of them is complete with its
    // 90-character password.
    const QList<AccountRecord> records = store.readRepaired();
    ASSERT_EQ(records.size(), 5);
    EXPECT_EQ(records[4].acount, QStringLiteral("user4"));
    EXPECT_EQ(records[4].Pw, QString(90, u'e'));
    // Written back: the next plain read sees the five.
    EXPECT_EQ(names(), words("user0 user1 user2 user3 user4"));
}

// For each unreadable value, a save logs exactly one line and leaves the stored text untouched,
// and a removal finds nothing.
TEST_F(RememberedAccounts, UnreadableValuesFailQuietlyAndAreNotOverwritten)
{
    const struct {
        const char *what;
        QByteArray ini;
    } cases[] = {
        {"empty value", "[UerID]\r\npams=\r\n"},
        {"no value in the section", "[UerID]\r\nother=1\r\n"},
        {"not hexadecimal", "[UerID]\r\npams=ZZ12\r\n"},
        {"not JSON once deciphered",
         "[UerID]\r\npams="
             + EncryptStrToHex(QStringLiteral("hello"), RememberedAccountsStore::kKey).toLatin1() + "\r\n"},
        {"wrong member types",
         "[UerID]\r\npams="
             + EncryptStrToHex(QStringLiteral("{\"Username\":7}"), RememberedAccountsStore::kKey).toLatin1()
             + "\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeIni(c.ini);
        EXPECT_THROW(store.readRepaired(), ZelError);
        const QString before = storedValue();
        // Drains earlier lines so that only the save's line is compared.
        log.take();
        store.SavLoginInfm(QStringLiteral("demo"), QStringLiteral("demo123"), 1, node);
        EXPECT_EQ(log.take(), QStringList{QStringLiteral("comboox存储账号密码错误")});
        EXPECT_EQ(storedValue(), before);
        EXPECT_FALSE(store.removeAccount(QStringLiteral("demo")).has_value());
    }
}

// With nothing stored, removal gives no value. Matching is case-sensitive, so DEMO removes
// nothing, and a successful removal returns the two records that remain.
TEST_F(RememberedAccounts, RemovingAnAccount)
{
    EXPECT_FALSE(store.removeAccount(QStringLiteral("demo")).has_value());
    for (const char *name : {"a1", "demo", "a3"})
        store.SavLoginInfm(QString::fromLatin1(name), QStringLiteral("p"), 1, node);
    EXPECT_FALSE(store.removeAccount(QStringLiteral("DEMO")).has_value());
    EXPECT_EQ(names(), words("a1 demo a3"));
    const auto left = store.removeAccount(QStringLiteral("demo"));
    ASSERT_TRUE(left.has_value());
    ASSERT_EQ(left->size(), 2);
    EXPECT_EQ(names(), words("a1 a3"));
}
