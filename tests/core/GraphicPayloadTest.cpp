/*
 * Tests DecodeGraphicPayload, which recognises the layouts an image property's binary data can
 * take, and EncodeGraphicPayload, which builds them. A Picture payload starts with a
 * one-byte-length class name, then the image, with or without a 32-bit little-endian size before
 * it; a Bitmap payload is a size and then the image; a Raw payload is the image alone. The decoder
 * reports the layout, the class, the extracted file and its format, and returns nothing for data
 * it cannot place. Encoding and then decoding must give back the same layout and file.
 */
#include "core/GraphicPayload.h"
#include "core/ZelError.h"

#include "support/QtPrinters.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace zel;

namespace {

// Builds the 4-byte little-endian size field that comes before the image in the sized layouts.
QByteArray le32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

// Short header-only samples whose format the decoder must tell from the leading bytes alone; the
// explicit lengths keep the zero bytes that a C string would cut short.
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
const QByteArray kJpeg = QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11);
const QByteArray kGif = QByteArray("GIF89a\x01\0\x01\0", 10);
const QByteArray kIco = QByteArray("\0\0\1\0\1\0\x10\x10", 8);
// "BM", then 30 as a 4-byte size, then 24 zero bytes: 2 + 4 + 24 = 30 bytes, so the size field
// matches the sample's own length.
const QByteArray kBmp = "BM" + le32(30) + QByteArray(24, '\0');

QByteArray named(const char *graphicClass)
{
    // One length byte and then the name, the class header of the Picture layout.
    return char(qstrlen(graphicClass)) + QByteArray(graphicClass);
}

} // namespace

TEST(GraphicPayload, DecodesEveryLayoutSeenInSkins)
{
    const struct {
        const char *label;
        QByteArray data;
        GraphicLayout layout;
        const char *graphicClass;
        QByteArray file;
        ImageFormat format;
    } cases[] = {
        {"picture png", named("TPngImage") + kPng, GraphicLayout::Picture, "TPngImage", kPng,
         ImageFormat::Png},
        {"picture jpeg", named("TJPEGImage") + le32(kJpeg.size()) + kJpeg, GraphicLayout::Picture,
         "TJPEGImage", kJpeg, ImageFormat::Jpeg},
        {"picture gif raw", named("TGIFImage") + kGif, GraphicLayout::Picture, "TGIFImage", kGif,
         ImageFormat::Gif},
        {"picture gif sized", named("TGIFImage") + le32(kGif.size()) + kGif, GraphicLayout::Picture,
         "TGIFImage", kGif, ImageFormat::Gif},
        {"picture bitmap", named("TBitmap") + le32(kBmp.size()) + kBmp, GraphicLayout::Picture, "TBitmap",
         kBmp, ImageFormat::Bmp},
        {"picture empty bitmap", QByteArray::fromHex("07544269746D617000000000"), GraphicLayout::Picture,
         "TBitmap", QByteArray(), ImageFormat::Unknown},
        {"picture icon", named("TIcon") + kIco, GraphicLayout::Picture, "TIcon", kIco, ImageFormat::Ico},
        {"picture unknown class sized", named("TdxSmartImage") + le32(kPng.size()) + kPng,
         GraphicLayout::Picture, "TdxSmartImage", kPng, ImageFormat::Png},
        {"glyph bitmap", le32(kBmp.size()) + kBmp, GraphicLayout::Bitmap, "", kBmp, ImageFormat::Bmp},
        {"gdi+ png", kPng, GraphicLayout::Raw, "", kPng, ImageFormat::Png},
        {"gdi+ bmp", kBmp, GraphicLayout::Raw, "", kBmp, ImageFormat::Bmp},
        {"icon", kIco, GraphicLayout::Raw, "", kIco, ImageFormat::Ico},
    };
    for (const auto &c : cases) {
        const auto payload = DecodeGraphicPayload(c.data);
        ASSERT_TRUE(payload.has_value()) << c.label;
        EXPECT_EQ(payload->layout, c.layout) << c.label;
        EXPECT_EQ(payload->graphicClass, QString::fromLatin1(c.graphicClass)) << c.label;
        EXPECT_EQ(payload->file, c.file) << c.label;
        EXPECT_EQ(payload->format, c.format) << c.label;
    }
    EXPECT_FALSE(DecodeGraphicPayload(QByteArray("plain text")).has_value());
    // A size prefix of 1000 with far fewer bytes after it is refused, not cut short.
    EXPECT_FALSE(DecodeGraphicPayload(named("TJPEGImage") + le32(1000) + kJpeg).has_value());
    EXPECT_FALSE(DecodeGraphicPayload(QByteArray()).has_value());
}

TEST(GraphicPayload, EncodesWhatDecodes)
{
    // Round trip for each sample in Picture and Raw layouts; Bitmap is left out of this loop
    // because encoding a non-bitmap sample in that layout throws.
    for (const QByteArray &file : {kPng, kJpeg, kGif, kIco, kBmp}) {
        for (GraphicLayout layout : {GraphicLayout::Picture, GraphicLayout::Raw}) {
            const auto payload = DecodeGraphicPayload(EncodeGraphicPayload(layout, file));
            ASSERT_TRUE(payload.has_value());
            EXPECT_EQ(payload->layout, layout);
            EXPECT_EQ(payload->file, file);
        }
    }
    // With a JPEG sample, Picture encoding writes the class name and a size prefix before the
    // file.
    EXPECT_EQ(EncodeGraphicPayload(GraphicLayout::Picture, kJpeg),
              named("TJPEGImage") + le32(kJpeg.size()) + kJpeg);
    EXPECT_EQ(EncodeGraphicPayload(GraphicLayout::Bitmap, kBmp), le32(kBmp.size()) + kBmp);
    EXPECT_THROW(EncodeGraphicPayload(GraphicLayout::Bitmap, kPng), ZelError);
    // Data that matches no image format is refused with ZelError.
    EXPECT_THROW(EncodeGraphicPayload(GraphicLayout::Picture, QByteArray("not an image")), ZelError);
}
