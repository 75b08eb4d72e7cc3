/*
 * Resolves a name with Winsock's gethostbyname, starting Winsock and cleaning it up within each
 * call.
 */
#include "platform/HostName.h"

#include "platform/AnsiCodec.h"

#include <winsock2.h>

namespace zel {

QString ResolveHostName(const QString &hostName)
{
    if (hostName.isEmpty())
        return {};
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0)
        return {};
    QString last;
    // The classic query: a dotted quad comes back as itself.
    if (const hostent *host = gethostbyname(AnsiCodec::fromUnicode(hostName).constData());
        host != nullptr && host->h_addrtype == AF_INET) {
        // The address list ends at a null entry. Each address replaces the previous one, so the
        // last wins, and inet_ntoa's text is copied at once, before another Winsock call can reuse
        // its buffer.
        for (char **address = host->h_addr_list; *address != nullptr; ++address) {
            in_addr ipv4;
            memcpy(&ipv4, *address, sizeof ipv4);
            last = QString::fromLatin1(inet_ntoa(ipv4));
        }
    }
    WSACleanup();
    return last;
}

} // namespace zel
