/*
 * Tests the parsers that get update data from downloaded content. AlbumPayload reads a
 * length-prefixed payload out of bitmap pixel rows starting at the top row, and must throw
 * ZelError on bitmaps whose headers, sizes or offsets do not fit. The PageScan functions pull
 * download links, share ids, signatures and picture lists out of page text and JSON, and return
 * empty results when a marker or its end is missing. Bitmap fixtures are loaded by file name, and
 * their payloads are compared with bytes generated here.
 */
#include "update/UpdateTestFiles.h"
#include "core/ZelError.h"
#include "update/AlbumPayload.h"
#include "update/PageScan.h"

#include "support/QtPrinters.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace zel;

namespace {

using update_test::fixture;
using update_test::names;

// The bytes make_fixtures.py's pattern() puts into a picture.
QByteArray pattern(int n, int seed)
{
    // Byte i is (seed + 7i) mod 251, so seed 1 gives 1, 8, 15, and values stay within 0..250.
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes.append(char((seed + i * 7) % 251));
    return bytes;
}

} // namespace

// Bitmaps written by make_fixtures.py with Python's struct module.
TEST(AlbumPayload, ReadsFromTheTopRowPastTheLengthWordAndStopsAtTheLength)
{
    // The same payload must come back whether the rows are stored bottom-up or top-down.
    for (const char *name : {"album_w100_l500.bmp", "album_w100_l500_topdown.bmp"}) {
        const QByteArray payload = AlbumPayload(fixture(name));
        ASSERT_EQ(payload.size(), 500) << name;
        EXPECT_EQ(payload, pattern(500, 1)) << name;
        // 294 bytes come from the top row, the other 206 from the second: the 0xEE filler that
        // follows in the second row is not taken.
        EXPECT_EQ(payload.left(294), pattern(294, 1)) << name;
    }
    // The expected result is 18 bytes of the seed-3 pattern.
    EXPECT_EQ(AlbumPayload(fixture("album_overlong.bmp")), pattern(18, 3));
}

TEST(AlbumPayload, RefusesBitmapsItCannotRead)
{
    const QByteArray good = fixture("album_w100_l500.bmp");
    const struct {
        const char *what;
        QByteArray bitmap;
    } cases[] = {
        {"negative length", fixture("album_negative.bmp")},
        {"32 bits per pixel", fixture("album_32bit.bmp")},
        {"height past the file", fixture("album_lying_height.bmp")},
        {"cut pixels", good.left(good.size() - 1)},
        {"no header", good.left(30)},
        {"not a bitmap", QByteArray("PNG") + good.mid(3)},
        {"empty", QByteArray()},
    };
    // Each case must throw ZelError rather than return partial data; the message names the case.
    for (const auto &c : cases)
        EXPECT_THROW(AlbumPayload(c.bitmap), ZelError) << c.what;

    // Width and offset fields that would overflow or point before the pixels.
    QByteArray wide = good;
    // Offset 18 is the BMP width field; the largest positive width must be refused rather than
    // overflow the row size.
    qToLittleEndian<qint32>(0x7FFFFFFF, wide.data() + 18);
    EXPECT_THROW(AlbumPayload(wide), ZelError);
    QByteArray early = good;
    // Offset 10 is the BMP pixel-data offset; 4 points inside the file header.
    qToLittleEndian<quint32>(4, early.data() + 10);
    EXPECT_THROW(AlbumPayload(early), ZelError);
}

TEST(PageScan, BaiduLinkLosesItsJsonEscapes)
{
    const QString page = QStringLiteral(
        "<script>var d = "
        "{\"list\":[{\\\"dlink\\\":\\\"http:\\\\/\\\\/host\\\\/f\\\\/a.dat?x=1\\\"}]};</script>");
    // The marker and value sit inside a JSON string, so quotes are backslash-escaped and slashes
    // doubly escaped; the result has all of these removed.
    EXPECT_EQ(BaiduDownloadLink(page), QStringLiteral("http://host/f/a.dat?x=1"));
    // Only the escaped form of the marker is matched.
    EXPECT_EQ(BaiduDownloadLink(QStringLiteral("\"dlink\":\"http://host/a\"")), QString())
        << "unescaped marker";
    // A value with no closing escaped quote gives an empty link.
    EXPECT_EQ(BaiduDownloadLink(QStringLiteral("\\\"dlink\\\":\\\"http://host/a")), QString()) << "no end";
}

TEST(PageScan, Cloud360IdsAndAnswer)
{
    const Cloud360Share ids =
        Cloud360ShareIds(QStringLiteral("x = { nid : '42', surl : 'abc', name : 'n' };"));
    EXPECT_EQ(ids.shortUrl, QStringLiteral("abc"));
    EXPECT_EQ(ids.nodeId, QStringLiteral("42"));
    // Without the closing quote and comma the short URL stays empty.
    EXPECT_TRUE(Cloud360ShareIds(QStringLiteral("surl : 'abc'")).shortUrl.isEmpty()) << "no closing ',";
    EXPECT_EQ(Cloud360DownloadUrl(QStringLiteral("{\"downloadurl\":\"http:\\/\\/h\\/f.dat\"}")),
              QStringLiteral("http://h/f.dat"));
    // No downloadurl key gives an empty string.
    EXPECT_EQ(Cloud360DownloadUrl(QStringLiteral("{\"errno\":1}")), QString());
}

TEST(PageScan, AlbumPicturesPairNamesWithAddressesAndSortWithoutCase)
{
    EXPECT_EQ(AlbumSignature(QStringLiteral("{ picSign: 'sig1', x: 'y' }")), QStringLiteral("sig1"));
    // Only a single-quoted signature is found.
    EXPECT_EQ(AlbumSignature(QStringLiteral("{ picSign: \"sig1\" }")), QString());

    const QString detail = QStringLiteral("[{\"picture_name\":\"b\",\"img_src_ac\":\"http:\\/\\/h\\/b\"},"
                                          "{\"picture_name\":\"10\",\"img_src_ac\":\"http:\\/\\/h\\/10\"},"
                                          "{\"picture_name\":\"A\",\"img_src_ac\":\"http:\\/\\/h\\/A\"},"
                                          "{\"picture_name\":\"a\",\"img_src_ac\":\"http:\\/\\/h\\/a2\"},"
                                          "{\"picture_name\":\"2\",\"img_src_ac\":\"http:\\/\\/h\\/2\"}]");
    const QList<AlbumPicture> pictures = AlbumOrder(AlbumDetailPictures(detail));
    QStringList order;
    for (const AlbumPicture &p : pictures)
        order.append(p.name + u'=' + p.url);
    // The sort ignores case and compares character by character, so "10" comes before "2".
    EXPECT_EQ(order,
              (names({"10=http://h/10", "2=http://h/2", "A=http://h/A", "a=http://h/A", "b=http://h/b"})));

    // A name whose address is missing leaves the counts unequal: no pictures at all.
    EXPECT_TRUE(AlbumDetailPictures(detail + QStringLiteral("{\"picture_name\":\"z\"}")).isEmpty());
    // Text without the name and address markers gives an empty list.
    EXPECT_TRUE(AlbumDetailPictures(QStringLiteral("no markers")).isEmpty());
}
