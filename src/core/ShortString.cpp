/*
 * Reads and writes length-prefixed text fields inside a record, converting the text through
 * AnsiCodec.
 */
#include "core/ShortString.h"

#include "core/ZelError.h"
#include "platform/AnsiCodec.h"

namespace zel {

QString ReadShortString(QByteArrayView record, qsizetype offset, int capacity)
{
    Q_ASSERT(offset + 1 + capacity <= record.size());
    // Reading the length byte as quint8 gives 0 to 255, never a negative value. For example,
    // capacity 20 with a length byte of 30 reads only 20 bytes.
    const int length = std::min<int>(quint8(record[offset]), capacity);
    return AnsiCodec::toUnicode(record.sliced(offset + 1, length));
}

void WriteShortString(QByteArray &record, qsizetype offset, int capacity, const QString &text,
                      const QString &fieldName)
{
    Q_ASSERT(offset + 1 + capacity <= record.size());
    const QByteArray bytes = AnsiCodec::fromUnicode(text);
    if (bytes.size() > capacity)
        throw ZelError(QStringLiteral("%1 takes %2 bytes in code page 936; at most %3 fit")
                           .arg(fieldName)
                           .arg(bytes.size())
                           .arg(capacity));
    // Only the length byte and the text bytes are written; the bytes after them, up to the
    // capacity, keep what the record already held.
    record[offset] = char(bytes.size());
    record.replace(offset + 1, bytes.size(), bytes);
}

} // namespace zel
