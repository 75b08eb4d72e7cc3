#include "catalogue/HttpFetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace zel {

HttpFetched FetchBlocking(QNetworkAccessManager &manager, QNetworkRequest request, int stallMs)
{
    request.setTransferTimeout(stallMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    HttpFetched f;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    f.ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    f.body = reply->isOpen() ? reply->readAll() : QByteArray();
    f.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    f.error = reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                       : QStringLiteral("HTTP %1").arg(status);
    reply->deleteLater();
    return f;
}

} // namespace zel
