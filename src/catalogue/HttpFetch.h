#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

class QNetworkAccessManager;

namespace zel {

struct HttpFetched {
    bool ok = false; // a complete 2xx answer
    QByteArray body;
    QByteArray contentType;
    QString error;
};

// One GET awaited in a local event loop (the window keeps painting); no progress for stallMs
// ends it.
HttpFetched FetchBlocking(QNetworkAccessManager &manager, QNetworkRequest request, int stallMs);

} // namespace zel
