/*
 * Parses trimmed text: first an optional sign, then an optional "$" or "0x" prefix, then digits
 * accumulated in 64 bits. Any result outside a 32-bit int is rejected.
 */
#include "core/StrToInt.h"

#include "core/Hex.h"

#include <limits>

namespace zel {

std::optional<int> StrToInt(const QString &input)
{
    QStringView text = QStringView(input).trimmed();
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.startsWith(u'-');
        text = text.sliced(1);
    }
    int base = 10;
    if (text.startsWith(u'$')) {
        base = 16;
        text = text.sliced(1);
    } else if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        text = text.sliced(2);
    }
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        const int digit =
            base == 16 ? HexDigit(c.unicode()) : (c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        // The cap of INT_MAX+1 lets "-2147483648" through and keeps the 64-bit accumulator from
        // overflowing. "2147483648" passes this check but fails the final range check.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

} // namespace zel
