/*
 * Converts between the binary data of picture and bitmap properties and plain image files.
 * DecodeGraphicPayload recognises three layouts: a length-prefixed graphic class name followed by
 * class-specific data (Picture), a 4-byte size followed by a BMP file whose own size field matches
 * it (Bitmap), or an image file with no header (Raw). It returns the file bytes with their layout,
 * class and sniffed format, or nullopt when the data fits none of these. EncodeGraphicPayload goes
 * the other way, choosing the class name from the file's format. SniffImageFormat reads leading
 * signature bytes and drives both directions; ImageFormatExtension maps its result to a file
 * extension.
 */
#include "core/GraphicPayload.h"

#include "core/ZelError.h"

#include <QtEndian>

namespace zel {

namespace {

quint32 u32At(QByteArrayView data, qsizetype at)
{
    // Reads four little-endian bytes at the offset; every caller checks the size first.
    return qFromLittleEndian<quint32>(data.data() + at);
}

// A size-prefixed graphic: the size must fit in what follows.
std::optional<QByteArray> sized(QByteArrayView data)
{
    if (data.size() < 4)
        return std::nullopt;
    const quint32 size = u32At(data, 0);
    // The check is done in 64 bits so a size such as 0xFFFFFFFF cannot wrap around. With 10 bytes,
    // a size of 6 returns bytes 4–9 and a size of 7 gives nullopt; bytes past the size are
    // dropped.
    if (qint64(size) > data.size() - 4)
        return std::nullopt;
    return data.sliced(4, size).toByteArray();
}

// The class whose data follows a picture property's class name, and how that data is laid out.
std::optional<QByteArray> classData(const QString &graphicClass, QByteArrayView data)
{
    if (graphicClass == u"TBitmap" || graphicClass == u"TJPEGImage" || graphicClass == u"TJvGIFImage"
        || graphicClass == u"TPNGGraphic")
        return sized(data);
    if (graphicClass == u"TGIFImage")
        return data.startsWith("GIF") ? std::optional(data.toByteArray()) : sized(data);
    if (graphicClass == u"TMetafile") {
        // The length counts its own four bytes.
        if (data.size() < 4)
            return std::nullopt;
        const quint32 length = u32At(data, 0);
        // A length of 4 or less holds no file and gives an empty array. A length of 104 in 104
        // bytes gives the 100 bytes after the length.
        if (length <= 4)
            return QByteArray();
        if (qint64(length) > data.size())
            return std::nullopt;
        return data.sliced(4, length - 4).toByteArray();
    }
    // For any other class, data that already starts with a known signature is taken whole.
    if (SniffImageFormat(data) != ImageFormat::Unknown)
        return data.toByteArray();
    // Unknown classes: a size may come first.
    if (auto inner = sized(data); inner && SniffImageFormat(*inner) != ImageFormat::Unknown)
        return inner;
    // Otherwise the bytes are kept unchanged, so the payload still decodes, with format Unknown.
    return data.toByteArray();
}

std::optional<QString> pictureClassName(QByteArrayView data)
{
    if (data.isEmpty())
        return std::nullopt;
    // A one-byte length then the name. Image data is rejected here: a PNG starts with 0x89 (137 >
    // 63) and a BMP with 'B' (66 > 63).
    const int length = quint8(data[0]);
    if (length < 1 || length > 63 || data.size() < 1 + length || data[1] != 'T')
        return std::nullopt;
    for (int i = 1; i <= length; ++i) {
        const char c = data[i];
        if (!(std::isalnum(uchar(c)) || c == '_'))
            return std::nullopt;
    }
    return QString::fromLatin1(data.sliced(1, length));
}

QString pictureClassFor(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Png:
        return QStringLiteral("TPngImage");
    case ImageFormat::Bmp:
        return QStringLiteral("TBitmap");
    case ImageFormat::Jpeg:
        return QStringLiteral("TJPEGImage");
    case ImageFormat::Gif:
        return QStringLiteral("TGIFImage");
    case ImageFormat::Ico:
        return QStringLiteral("TIcon");
    case ImageFormat::Emf:
    case ImageFormat::Wmf:
        return QStringLiteral("TMetafile");
    case ImageFormat::Tiff:
        return QStringLiteral("TWICImage");
    case ImageFormat::Unknown:
        break;
    }
    return {};
}

QByteArray withSize(const QByteArray &file, qsizetype extra = 0)
{
    // A 4-byte little-endian size (the file size plus extra), then the file.
    QByteArray out(4, Qt::Uninitialized);
    qToLittleEndian(quint32(file.size() + extra), out.data());
    return out + file;
}

} // namespace

ImageFormat SniffImageFormat(QByteArrayView f)
{
    if (f.startsWith("\x89PNG\r\n\x1A\n"))
        return ImageFormat::Png;
    if (f.startsWith("\xFF\xD8"))
        return ImageFormat::Jpeg;
    if (f.startsWith("GIF87a") || f.startsWith("GIF89a"))
        return ImageFormat::Gif;
    if (f.startsWith("BM") && f.size() >= 14)
        return ImageFormat::Bmp;
    // The six-byte check covers the icon header's image count.
    if (f.startsWith(QByteArrayView("\x00\x00\x01\x00", 4)) && f.size() >= 6)
        return ImageFormat::Ico;
    if (f.startsWith(QByteArrayView("II*\0", 4)) || f.startsWith(QByteArrayView("MM\0*", 4)))
        return ImageFormat::Tiff;
    if (f.startsWith("\xD7\xCD\xC6\x9A"))
        return ImageFormat::Wmf;
    // EMF needs record type 1 at offset 0 and the " EMF" signature at offset 40.
    if (f.size() >= 44 && u32At(f, 0) == 1 && f.sliced(40, 4) == " EMF")
        return ImageFormat::Emf;
    return ImageFormat::Unknown;
}

QString ImageFormatExtension(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Png:
        return QStringLiteral("png");
    case ImageFormat::Bmp:
        return QStringLiteral("bmp");
    case ImageFormat::Jpeg:
        return QStringLiteral("jpg");
    case ImageFormat::Gif:
        return QStringLiteral("gif");
    case ImageFormat::Ico:
        return QStringLiteral("ico");
    case ImageFormat::Emf:
        return QStringLiteral("emf");
    case ImageFormat::Wmf:
        return QStringLiteral("wmf");
    case ImageFormat::Tiff:
        return QStringLiteral("tif");
    case ImageFormat::Unknown:
        break;
    }
    return {};
}

std::optional<GraphicPayload> DecodeGraphicPayload(QByteArrayView data)
{
    GraphicPayload payload;
    // When a class name is found but its data does not fit, decoding fails without trying the
    // other layouts.
    if (const auto graphicClass = pictureClassName(data)) {
        const auto file = classData(*graphicClass, data.sliced(1 + graphicClass->size()));
        if (!file)
            return std::nullopt;
        payload.layout = GraphicLayout::Picture;
        payload.graphicClass = *graphicClass;
        payload.file = *file;
    } else if (data.size() >= 10 && data.sliced(4, 2) == "BM" && u32At(data, 0) == u32At(data, 6)) {
        const auto file = sized(data);
        if (!file)
            return std::nullopt;
        payload.layout = GraphicLayout::Bitmap;
        payload.file = *file;
    } else if (SniffImageFormat(data) != ImageFormat::Unknown) {
        payload.layout = GraphicLayout::Raw;
        payload.file = data.toByteArray();
    } else {
        return std::nullopt;
    }
    // The format is sniffed from the extracted file, so a Picture whose class data was kept
    // unchanged can report Unknown.
    payload.format = SniffImageFormat(payload.file);
    return payload;
}

QByteArray EncodeGraphicPayload(GraphicLayout layout, const QByteArray &file)
{
    const ImageFormat format = SniffImageFormat(file);
    // Unrecognised content is refused whatever the layout.
    if (format == ImageFormat::Unknown)
        throw ZelError(QStringLiteral("not an image file this launcher can show (PNG, BMP, JPEG, GIF, ICO)"));
    switch (layout) {
    case GraphicLayout::Raw:
        return file;
    case GraphicLayout::Bitmap:
        if (format != ImageFormat::Bmp)
            throw ZelError(QStringLiteral("a bitmap property needs a BMP file"));
        // The size prefix is the one decoding compares with the BMP's own size field.
        return withSize(file);
    case GraphicLayout::Picture:
        break;
    }
    const QString graphicClass = pictureClassFor(format);
    // One length byte, then the Latin-1 class name: a PNG gives 9 followed by "TPngImage".
    QByteArray out(1, char(graphicClass.size()));
    out += graphicClass.toLatin1();
    switch (format) {
    case ImageFormat::Bmp:
    case ImageFormat::Jpeg:
        // Metafiles get a length that counts its own four bytes, as decoding of TMetafile expects.
        // The other classes are written raw, which decoding accepts because their data starts with
        // a recognised signature.
        return out + withSize(file);
    case ImageFormat::Emf:
    case ImageFormat::Wmf:
        return out + withSize(file, 4);
    default:
        return out + file;
    }
}

} // namespace zel
