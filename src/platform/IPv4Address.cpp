/*
 * Tests text for an embedded dotted quad with a regular expression built once.
 */
#include "platform/HostName.h"

#include <QRegularExpression>

namespace zel {

bool IsIPv4Address(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("((?:(?:25[0-5]|2[0-4]\\d|((1\\d{2})|([1-9]?\\d)))\\.){3}(?:25[0-5]|2[0-4]\\d|((1\\d{"
                       "2})|([1-9]?\\d))))"));
    return pattern.match(text).hasMatch();
}

} // namespace zel
