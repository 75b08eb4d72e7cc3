#include "platform/AnsiCodec.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using zel::AnsiCodec;

namespace {

struct AnsiCase {
    const char16_t *text;
    const char *hex;
};

// Bytes as Windows writes them under code page 936.
const AnsiCase kCases[] = {
    {u"", ""},
    {u"abc 123", "61626320313233"},
    {u"客户端", "bfcdbba7b6cb"},
    {u"默认账号", "c4acc8cfd5cbbac5"},
    {u"€", "80"},
    {u"游戏登陆器", "d3cecfb7b5c7c2bdc6f7"},
    {u"\x01\x1f\x7f~", "011f7f7e"},
    {u"v1.0客户端", "76312e30bfcdbba7b6cb"},
    {u"客a", "bfcd61"},
};

} // namespace

TEST(AnsiCodec, MatchesWindowsCodePage936BothWays)
{
    for (const auto &c : kCases) {
        const QString text = QString::fromUtf16(c.text);
        const QByteArray bytes = QByteArray::fromHex(c.hex);
        EXPECT_EQ(AnsiCodec::fromUnicode(text).toHex(), QByteArray(c.hex)) << text.toStdString();
        EXPECT_EQ(AnsiCodec::toUnicode(bytes), text) << c.hex;
    }
}

TEST(AnsiCodec, UnmappableInputNeverFails)
{
    // A lone lead byte at the end and a character the page lacks both come out as something,
    // never as an exception or a cut-off text.
    EXPECT_EQ(AnsiCodec::toUnicode(QByteArray("ab\xb0", 3)), QStringLiteral("ab\uFFFD"));
    // A lead byte whose next byte cannot be its second (below 0x40, or 0x7f) stands alone; the
    // next byte keeps its own meaning, so UTF-8 text read in this page keeps its quotes. Expected
    // texts from Python: bytes.decode("cp936", errors="replace").
    EXPECT_EQ(AnsiCodec::toUnicode(QByteArray("\"\xb0\"}", 4)), QStringLiteral("\"\uFFFD\"}"));
    EXPECT_EQ(AnsiCodec::toUnicode(QByteArray("\xb0\n\xb0\x7f", 4)), QStringLiteral("\uFFFD\n\uFFFD\x7f"));
    EXPECT_EQ(AnsiCodec::toUnicode(QByteArray("\xe5\xa5\xb3\"", 4)), QStringLiteral("\u6FC2\uFFFD\""));
    EXPECT_FALSE(AnsiCodec::toUnicode(QByteArray("\xf7", 1)).isEmpty());
    EXPECT_FALSE(AnsiCodec::fromUnicode(QString::fromUtf16(u"a\U0001F600b")).isEmpty());
}
