#pragma once

#include <QByteArray>
#include <QString>

namespace zel {

// Fixed-size text fields of records: a length byte, then that many bytes of ANSI text, then
// filler up to the field's capacity.

// A length byte over the capacity reads as the capacity.
QString ReadShortString(QByteArrayView record, qsizetype offset, int capacity);
// Throws ZelError naming the field when the text needs more bytes than the capacity.
void WriteShortString(QByteArray &record, qsizetype offset, int capacity, const QString &text,
                      const QString &fieldName);

} // namespace zel
