#pragma once

#include <QString>

namespace zel {

// True when any character of the text is not one of "0" to "9".
bool ContainsNonDigit(const QString &text);
// True when every character is one of "0" to "9" (also for the empty text).
bool IsAllDigits(const QString &text);
// The GB 11643 check character of an identity card number's first 17 digits ("X" for ten).
QString IdCardCheckChar(const QString &number);
// The reason an identity card number is refused, or empty text when it passes.
QString IdCardProblem(const QString &number);

} // namespace zel
