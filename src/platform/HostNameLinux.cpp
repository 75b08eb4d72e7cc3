/*
 * Resolves a name to IPv4 text with getaddrinfo and keeps the last address.
 */
#include "platform/HostName.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace zel {

QString ResolveHostName(const QString &hostName)
{
    if (hostName.isEmpty())
        return {};
    addrinfo hints{};
    // IPv4 only, and a single socket type, so that each address comes back once rather than once
    // per type.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    if (getaddrinfo(hostName.toUtf8().constData(), nullptr, &hints, &result) != 0)
        return {};
    QString last;
    for (const addrinfo *a = result; a != nullptr; a = a->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        const auto *address = reinterpret_cast<const sockaddr_in *>(a->ai_addr);
        // Each convertible entry overwrites the previous one, so the last in the list is returned.
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr)
            last = QString::fromLatin1(text);
    }
    freeaddrinfo(result);
    return last;
}

} // namespace zel
