#pragma once

#include <QByteArray>
#include <QString>

namespace zel {

// 8-bit text of the system ANSI code page. The publisher's files and the gate protocol were
// written on Windows systems with code page 936, so on this platform that page is fixed.
class AnsiCodec {
public:
    static QByteArray fromUnicode(QStringView text);
    static QString toUnicode(QByteArrayView bytes);
};

} // namespace zel
