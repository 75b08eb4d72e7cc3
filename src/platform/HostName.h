#pragma once

#include <QString>

namespace zel {

// The dotted-quad text of the last IPv4 address the name resolves to; a dotted quad resolves to
// itself. Empty when the lookup fails. Blocks while the system resolves.
QString ResolveHostName(const QString &hostName);

// True when the text contains a dotted quad anywhere (the pattern is not anchored).
bool IsIPv4Address(const QString &text);

} // namespace zel
