#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>

class QFileDevice;
class QNetworkAccessManager;

namespace zel {

// The agent the download tools present to every server.
extern const QByteArray kUpdateAgent;

// Whether an address may be fetched: an absolute http or https address with a host. A local
// file, data:, ftp: or a relative or schemeless link is not; the transfers below refuse it.
bool IsWebLink(const QString &link);

struct HttpTransfer {
    bool complete = false; // a 2xx answer received whole (every announced byte)
    int status = 0;
    qint64 received = 0; // body bytes written
    QString md5;         // of the bytes written, 32 upper-case hexadecimal digits
    QString error;
    // Another attempt may succeed: the connection was reset, refused or cut, the transfer
    // stalled, or the server answered 5xx. A 4xx, a refused address or a failed write is not.
    bool transient = false;
};

// How often a transient failure is tried again, and the first pause; each pause is twice the
// one before.
struct RetryPolicy {
    int retries = 3;
    int firstPauseMs = 1000;
};

// Runs attempt until it succeeds, fails for good, or has failed transiently retries + 1 times,
// waiting between attempts in a local event loop (stop, when given, ends the wait and the
// retries). what names the download in the log, which says why each failure was or was not
// tried again.
HttpTransfer WithRetries(const RetryPolicy &policy, const QString &what, const std::function<HttpTransfer()> &attempt,
                         const std::atomic<bool> *stop = nullptr);

// Streams the body of a GET into out, hashing the bytes as they are written (unless hash is false:
// md5 stays empty); progress gets (announced length or 0, bytes so far) for every block. Waits in
// a local event loop, so the window keeps painting. No progress for stallMs ends the transfer.
// Only a 2xx body is written.
HttpTransfer DownloadInto(QNetworkAccessManager &manager, const QUrl &url, QFileDevice &out, int stallMs,
                          const std::function<void(qint64, qint64)> &progress = {}, bool hash = true);

struct TextPage {
    bool ok = false; // status 200 and the whole body
    QString text;    // decoded in the ANSI code page
};

// A page the resolvers scan; pages past maxBytes are not read further and do not count.
TextPage FetchPage(QNetworkAccessManager &manager, const QUrl &url, int stallMs, qint64 maxBytes = 16 << 20);

// A whole 2xx body of at most maxBytes; ok false and no body otherwise.
struct Fetched {
    bool ok = false;
    int status = 0;
    QByteArray body;
    QString error;
};
Fetched FetchBytes(QNetworkAccessManager &manager, const QUrl &url, int stallMs, qint64 maxBytes);

} // namespace zel
