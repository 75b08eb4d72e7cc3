/*
 * Checks typed-in account data. IdCardProblem tests the length, then the first 17 digits, then the
 * check character computed from their weighted sum.
 */
#include "account/AccountInput.h"

#include <algorithm>

namespace zel {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

bool ContainsNonDigit(const QString &text)
{
    return !IsAllDigits(text);
}

bool IsAllDigits(const QString &text)
{
    return std::all_of(text.begin(), text.end(), isDigit);
}

QString IdCardCheckChar(const QString &number)
{
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    // Example: seventeen '1' digits sum to 100 and 100 % 11 = 1, which picks "0". Shorter input
    // sums only the digits present.
    for (int i = 0; i < 17 && i < number.size(); ++i)
        sum += (number[i].unicode() - u'0') * weights[i];
    return QStringLiteral("10X98765432").mid(sum % 11, 1);
}

QString IdCardProblem(const QString &number)
{
    if (number.size() != 18)
        return QStringLiteral("身份证号应为18位！");
    if (!IsAllDigits(number.left(17)))
        return QStringLiteral("身份证号前17位应为数字！");
    if (IdCardCheckChar(number) != number.mid(17, 1))
        return QStringLiteral("身份证号码有误！");
    return {};
}

} // namespace zel
