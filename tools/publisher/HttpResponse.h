#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace zel::publisher {

// A response before it goes out; faults may cut, delay or drop it on the way.
struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Where the body comes from a file: its path and the byte range to send.
    QString file;
    qint64 fileOffset = 0;
    qint64 fileLength = 0;

    static HttpResponse json(int status, const QByteArray &body);
    static HttpResponse text(int status, const QByteArray &body,
                             const QByteArray &contentType = "text/plain; charset=utf-8");
    qint64 contentLength() const { return file.isEmpty() ? body.size() : fileLength; }
};

QByteArray ReasonPhrase(int status);

} // namespace zel::publisher
