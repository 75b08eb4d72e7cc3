#pragma once

#include <QString>

#include <optional>

namespace zel {

// The integer conversion the launcher applies to texts from files and services: optional
// surrounding spaces, an optional sign, decimal digits or "$" / "0x" hexadecimal, and nothing
// else; the value must fit 32 bits.
std::optional<int> StrToInt(const QString &text);

} // namespace zel
