#pragma once

// Readable gtest failure output for Qt's text and byte types.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(u"|").toStdString() << ']';
}
inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << "hex:" << b.toHex().toStdString();
}
