#pragma once

#include <QString>

namespace zel {

// The dotted-quad text of the last IPv4 address the name resolves to; a dotted quad resolves to
// itself. Empty when the lookup fails. Blocks while the system resolves.
QString ResolveHostName(const QString &hostName);

} // namespace zel
