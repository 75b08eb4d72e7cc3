/*
 * Performs the catalogue's HTTP GET and decodes its text. FetchBlocking sends the request on the
 * given manager and spins a local QEventLoop until the reply finishes. It then packs the
 * completeness verdict, body, Content-Type and an error text into HttpFetched. DeclaredText picks
 * a decoder from that Content-Type's charset parameter.
 */
#include "catalogue/HttpFetch.h"

#include "platform/AnsiCodec.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>

namespace zel {

HttpFetched FetchBlocking(QNetworkAccessManager &manager, QNetworkRequest request, int stallMs)
{
    // The transfer timeout limits a stall, not the total time: a slow but steady answer can take
    // longer than stallMs.
    request.setTransferTimeout(stallMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The reply may already have finished before the connection was made. Checking first avoids
    // waiting for a signal that will never come.
    if (!reply->isFinished())
        loop.exec();
    HttpFetched f;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    f.body = reply->isOpen() ? reply->readAll() : QByteArray();
    // A connection closed before the announced length is not always reported as an error.
    bool announced = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
    // Without a Content-Length header the body counts as whole. For example, an announced 1000
    // bytes with 600 received is not ok, and the error reads "600 of 1000 bytes received".
    const bool whole = !announced || f.body.size() == length;
    f.ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 && whole;
    f.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // The error text prefers the network error, then a short body, then the status, e.g. "HTTP
    // 404". An ok answer still carries "HTTP 200".
    f.error = reply->error() != QNetworkReply::NoError ? reply->errorString()
              : !whole ? QStringLiteral("%1 of %2 bytes received").arg(f.body.size()).arg(length)
                       : QStringLiteral("HTTP %1").arg(status);
    reply->deleteLater();
    return f;
}

QString DeclaredText(const HttpFetched &answer)
{
    QByteArray charset;
    // Only the parameters after the first ';' are read, and the last charset parameter wins. For
    // example, `text/plain; charset="GBK"` gives gbk.
    for (const QByteArray &parameter : answer.contentType.split(';').mid(1)) {
        const qsizetype equals = parameter.indexOf('=');
        if (equals > 0 && parameter.left(equals).trimmed().toLower() == "charset") {
            charset = parameter.mid(equals + 1).trimmed().toLower();
            // Quotes are stripped only when the same quote character stands at both ends.
            if (charset.size() >= 2 && (charset.front() == '"' || charset.front() == '\'')
                && charset.back() == charset.front())
                charset = charset.sliced(1, charset.size() - 2).trimmed();
        }
    }
    if (charset == "gbk" || charset == "gb2312" || charset == "gb18030")
        return AnsiCodec::toUnicode(answer.body);
    QStringDecoder decoder(charset.constData());
    // An undeclared or unknown set falls back to UTF-8.
    if (charset.isEmpty() || !decoder.isValid())
        return QString::fromUtf8(answer.body);
    return decoder.decode(answer.body);
}

} // namespace zel
