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

// The body as text in the character set its Content-Type declares: "gbk", "gb2312" and "gb18030"
// (quoted or not, any letter case) through the ANSI code page, other known sets through their own
// decoder, UTF-8 when none is declared or the set is unknown.
QString DeclaredText(const HttpFetched &answer);

} // namespace zel
