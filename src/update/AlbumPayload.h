#pragma once

#include <QByteArray>

namespace zel {

// The payload an album picture carries in its pixels: a 24-bit uncompressed Windows bitmap whose
// top row starts with the payload length (little-endian 32 bits) and two unused bytes; the
// payload follows row by row from the top, each row's pixel bytes without its padding. A length
// past what the picture holds yields everything it holds. Throws ZelError for a file that is not
// such a bitmap, for headers that promise more pixels than the file has, and for a negative
// length.
QByteArray AlbumPayload(QByteArrayView bitmap);

} // namespace zel
