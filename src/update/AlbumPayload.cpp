/*
 * Extracts a byte payload hidden in the pixel rows of a 24-bit uncompressed bitmap. The headers
 * are checked first, then each row is found by its padded stride, and the payload is copied row by
 * row from the top, starting six bytes into the first row, just after the length field.
 */
#include "update/AlbumPayload.h"

#include "core/ZelError.h"

#include <QtEndian>

namespace zel {

namespace {

// Reads a little-endian value at a byte offset. Every caller reads inside bounds already checked:
// header fields lie within the first 54 bytes, and the length lies within a row of at least 6
// bytes.
template <typename T> T at(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<T>(bytes.data() + offset);
}

} // namespace

QByteArray AlbumPayload(QByteArrayView bitmap)
{
    constexpr qsizetype kFileHeader = 14;
    constexpr qsizetype kInfoHeader = 40;
    if (bitmap.size() < kFileHeader + kInfoHeader || bitmap[0] != 'B' || bitmap[1] != 'M')
        throw ZelError(QStringLiteral("album picture: not a bitmap"));
    const quint32 pixelOffset = at<quint32>(bitmap, 10);
    const quint32 infoSize = at<quint32>(bitmap, 14);
    const qint64 width = at<qint32>(bitmap, 18);
    const qint64 height = at<qint32>(bitmap, 22);
    const quint16 bitCount = at<quint16>(bitmap, 28);
    const quint32 compression = at<quint32>(bitmap, 30);
    if (infoSize < kInfoHeader || bitCount != 24 || compression != 0)
        throw ZelError(QStringLiteral("album picture: not an uncompressed 24-bit bitmap"));
    // A negative height stores the rows top-down.
    const bool topDown = height < 0;
    const qint64 rows = topDown ? -height : height;
    const qint64 rowBytes = 3 * width;
    if (width < 2 || rows < 1)
        throw ZelError(QStringLiteral("album picture: %1 x %2 pixels hold no length").arg(width).arg(height));
    // Rows are padded to a multiple of four bytes: width 5 gives rowBytes 15 and stride 16, and
    // width 2 gives rowBytes 6 and stride 8.
    const qint64 stride = (rowBytes + 3) & ~qint64(3);
    // Divided, not multiplied: a stride near 2^33 times a height near 2^31 overflows 64 bits.
    if (pixelOffset < kFileHeader + kInfoHeader || pixelOffset > bitmap.size()
        || rows > (bitmap.size() - qint64(pixelOffset)) / stride)
        throw ZelError(QStringLiteral("album picture: the pixels run past the end of the file"));
    const auto row = [&](qint64 index) {
        // index counts from the top row. A bottom-up file stores the top row last, so with 10 rows
        // index 0 reads stored row 9.
        const qint64 stored = topDown ? index : rows - 1 - index;
        return bitmap.sliced(pixelOffset + stored * stride, rowBytes);
    };
    const qint32 length = at<qint32>(row(0), 0);
    if (length < 0)
        throw ZelError(QStringLiteral("album picture: negative payload length %1").arg(length));
    // Six bytes of the top row hold the length and the unused pair, so at most rowBytes * rows - 6
    // bytes remain; a larger length is cut to that.
    const qint64 wanted = std::min<qint64>(length, rowBytes * rows - 6);
    QByteArray payload;
    payload.reserve(wanted);
    for (qint64 index = 0; payload.size() < wanted; ++index) {
        const QByteArrayView pixels = index == 0 ? row(0).sliced(6) : row(index);
        payload.append(pixels.first(std::min<qint64>(pixels.size(), wanted - payload.size())));
    }
    return payload;
}

} // namespace zel
