#include "update/HttpTransfer.h"

#include "core/Digest.h"
#include "core/Log.h"
#include "platform/AnsiCodec.h"
#include "update/TransferBudget.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileDevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>
#include <optional>

namespace zel {

const QByteArray kUpdateAgent = "Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0";

namespace {

constexpr qint64 kWriteSlice = 64 << 10;

QNetworkRequest requestFor(const QUrl &url, int stallMs)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, kUpdateAgent);
    request.setTransferTimeout(stallMs);
    return request;
}

int statusOf(const QNetworkReply &reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const
    {
        reply->disconnect();
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
};

// Runs a GET, handing each block of a 2xx body to sink (which returns false to stop), and
// reports how the transfer ended.
struct Outcome {
    int status = 0;
    qint64 announced = -1;
    qint64 received = 0;
    bool stopped = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
};

Outcome run(QNetworkAccessManager &manager, const QUrl &url, int stallMs,
            const std::function<bool(const QByteArray &, qint64 announced)> &sink)
{
    Outcome o;
    // Local files, data: and other schemes are never read, whoever named the address.
    if (!IsWebLink(url.toString())) {
        o.error = QNetworkReply::ProtocolUnknownError;
        o.errorText = QStringLiteral("not an http or https address");
        return o;
    }
    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(manager.get(requestFor(url, stallMs)));
    TransferBudget &budget = TransferBudget::Shared();
    // The network thread waits while this much is unread, so memory stays flat when the disk is
    // slow; under a limit it keeps little, so the connection itself slows down to the limit.
    const qint64 readAhead = budget.ReadAhead();
    reply->setReadBufferSize(readAhead > 0 ? readAhead : 8 << 20);
    QEventLoop loop;
    // Under a limit, what the budget does not grant yet is read once it has grown again.
    QTimer paced;
    paced.setInterval(TransferBudget::kRetryMs);
    // Hands the sink what the budget grants of a 2xx body.
    const auto readBody = [&] {
        if (o.announced < 0) {
            bool known = false;
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            o.announced = known ? length : 0;
        }
        while (reply->bytesAvailable() > 0) {
            const qint64 granted = budget.Take(std::min<qint64>(reply->bytesAvailable(), 1 << 20));
            if (granted == 0)
                return;
            // A fresh block each time: the hashing thread may still hold the previous one.
            const QByteArray block = reply->read(granted);
            if (block.isEmpty())
                return;
            o.received += block.size();
            if (!sink(block, o.announced)) {
                o.stopped = true;
                reply->abort();
                return;
            }
        }
    };
    const auto drain = [&] {
        if (!o.stopped) {
            o.status = statusOf(*reply);
            if (o.status >= 200 && o.status <= 299)
                readBody();
            else
                reply->skip(reply->bytesAvailable());
        }
        const bool pending = !o.stopped && reply->bytesAvailable() > 0;
        if (pending && !paced.isActive())
            paced.start();
        else if (!pending)
            paced.stop();
        if (!pending && (o.stopped || reply->isFinished()))
            loop.quit();
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, drain);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, drain);
    QObject::connect(&paced, &QTimer::timeout, &loop, drain);
    drain();
    if (!o.stopped && !(reply->isFinished() && reply->bytesAvailable() == 0))
        loop.exec();
    o.status = statusOf(*reply);
    o.error = reply->error();
    o.errorText = reply->errorString();
    return o;
}

bool whole(const Outcome &o)
{
    return !o.stopped && o.error == QNetworkReply::NoError && o.status >= 200 && o.status <= 299
           && (o.announced <= 0 || o.received == o.announced);
}

// A failure of the connection or of the server rather than of the request.
bool transient(const Outcome &o)
{
    if (o.stopped)
        return false;
    switch (o.error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer timeout: no progress for a while
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        break;
    }
    if (o.status >= 500 && o.status <= 599)
        return true;
    // A 2xx body that ended before its announced length: the connection was cut.
    return o.error == QNetworkReply::NoError && o.status >= 200 && o.status <= 299 && o.announced > 0
           && o.received < o.announced;
}

void pause(int ms, const std::atomic<bool> *stop)
{
    const QDeadlineTimer until(ms);
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (until.hasExpired() || (stop && *stop))
            loop.quit();
    });
    tick.start(std::min(ms, 50));
    loop.exec();
}

QString reasonOf(const Outcome &o)
{
    if (o.error != QNetworkReply::NoError)
        return o.errorText;
    if (o.status < 200 || o.status > 299)
        return QStringLiteral("HTTP %1").arg(o.status);
    return QStringLiteral("%1 of %2 bytes received").arg(o.received).arg(o.announced);
}

} // namespace

bool IsWebLink(const QString &link)
{
    const QUrl url(link);
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty()
           && (scheme.compare(u"http", Qt::CaseInsensitive) == 0
               || scheme.compare(u"https", Qt::CaseInsensitive) == 0);
}

HttpTransfer DownloadInto(QNetworkAccessManager &manager, const QUrl &url, QFileDevice &out, int stallMs,
                          const std::function<void(qint64, qint64)> &progress, bool hash)
{
    HttpTransfer t;
    std::optional<Md5Behind> md5;
    if (hash)
        md5.emplace();
    QString writeError;
    const Outcome o = run(manager, url, stallMs, [&](const QByteArray &block, qint64 announced) {
        // The page cache takes small writes about twice as fast as megabyte ones.
        for (qint64 at = 0; at < block.size(); at += kWriteSlice) {
            const qint64 n = std::min<qint64>(kWriteSlice, block.size() - at);
            if (out.write(block.constData() + at, n) != n) {
                writeError = out.errorString();
                return false;
            }
        }
        // A slice shorter than the device's buffer would otherwise wait there for the next block,
        // and a stalled or killed download would lose bytes it had already received.
        if (!out.flush()) {
            writeError = out.errorString();
            return false;
        }
        if (md5)
            md5->add(block);
        t.received += block.size();
        if (progress)
            progress(announced, t.received);
        return true;
    });
    t.status = o.status;
    if (md5)
        t.md5 = md5->finishHex();
    const bool flushed = writeError.isEmpty() && out.flush();
    t.complete = whole(o) && flushed;
    t.error = !writeError.isEmpty() ? writeError : !flushed ? out.errorString() : reasonOf(o);
    t.transient = !t.complete && writeError.isEmpty() && flushed && transient(o);
    return t;
}

HttpTransfer WithRetries(const RetryPolicy &policy, const QString &what,
                         const std::function<HttpTransfer()> &attempt, const std::atomic<bool> *stop)
{
    int pauseMs = policy.firstPauseMs;
    for (int retry = 1;; ++retry) {
        HttpTransfer t = attempt();
        if (t.complete)
            return t;
        if (!t.transient) {
            WriteLog(QStringLiteral("下载 %1 失败 (%2)，不再重试").arg(what, t.error));
            return t;
        }
        if (retry > policy.retries || (stop && *stop)) {
            WriteLog(QStringLiteral("下载 %1 失败 (%2)，已重试 %3 次").arg(what, t.error).arg(retry - 1));
            return t;
        }
        WriteLog(QStringLiteral("下载 %1 失败 (%2)，%3 毫秒后第 %4 次重试")
                     .arg(what, t.error)
                     .arg(pauseMs)
                     .arg(retry));
        pause(pauseMs, stop);
        if (stop && *stop)
            return t;
        pauseMs *= 2;
    }
}

Fetched FetchBytes(QNetworkAccessManager &manager, const QUrl &url, int stallMs, qint64 maxBytes)
{
    Fetched f;
    const Outcome o = run(manager, url, stallMs, [&](const QByteArray &block, qint64) {
        if (f.body.size() + block.size() > maxBytes)
            return false;
        f.body.append(block);
        return true;
    });
    f.ok = whole(o);
    f.status = o.status;
    f.error = o.stopped ? QStringLiteral("more than %1 bytes").arg(maxBytes) : reasonOf(o);
    if (!f.ok)
        f.body.clear();
    return f;
}

TextPage FetchPage(QNetworkAccessManager &manager, const QUrl &url, int stallMs, qint64 maxBytes)
{
    const Fetched f = FetchBytes(manager, url, stallMs, maxBytes);
    TextPage page;
    page.ok = f.ok && f.status == 200;
    if (f.ok)
        page.text = AnsiCodec::toUnicode(f.body);
    return page;
}

} // namespace zel
