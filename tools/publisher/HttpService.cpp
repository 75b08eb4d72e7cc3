/*
 * Serves HTTP for the publisher by writing raw responses itself. handleRequest enforces the body
 * limit, picks at most one matching fault, asks route for a response, and hands it to send,
 * possibly after a delay. route dispatches to admin, the account service, the IP echo page or
 * staticFile. staticFile keeps paths under the content root, expands small text documents, and
 * answers Range and If-Range. send applies a fault's cut, stall or drop, and closes the connection
 * after every response.
 */
#include "HttpService.h"

#include "core/ZelError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QLocale>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace zel::publisher {

namespace {

// Names compare case-insensitively. The first match wins, and an absent header gives an empty
// value.
QByteArray header(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Decides by suffix alone; a missing or unknown suffix is sent as octet-stream.
QByteArray contentType(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"json")
        return "application/json";
    if (suffix == u"html" || suffix == u"htm" || suffix == u"asp")
        return "text/html; charset=utf-8";
    if (suffix == u"txt" || suffix == u"ini")
        return "text/plain";
    return "application/octet-stream";
}

// One "bytes=" range against a size: (offset, length), or nullopt when unsatisfiable.
std::optional<std::pair<qint64, qint64>> parseRange(const QByteArray &value, qint64 size)
{
    // A comma is refused, so at most one range is served. With size 1000: "bytes=-200" gives (800,
    // 200), "bytes=-5000" gives (0, 1000), "bytes=100-" and "bytes=100-5000" both give (100, 900),
    // and "bytes=1000-" is unsatisfiable.
    if (!value.startsWith("bytes=") || value.contains(','))
        return std::nullopt;
    const QByteArray bounds = value.mid(6).trimmed();
    const qsizetype dash = bounds.indexOf('-');
    if (dash < 0)
        return std::nullopt;
    bool okFirst = false;
    bool okLast = false;
    const qint64 first = bounds.left(dash).toLongLong(&okFirst);
    const qint64 last = bounds.mid(dash + 1).toLongLong(&okLast);
    if (dash == 0) { // suffix: the last N bytes
        if (!okLast || last <= 0 || size == 0)
            return std::nullopt;
        const qint64 n = std::min(last, size);
        return std::pair{size - n, n};
    }
    if (!okFirst || first < 0 || first >= size)
        return std::nullopt;
    // An unreadable end becomes -1, which the next check refuses.
    const qint64 end = bounds.mid(dash + 1).isEmpty() ? size - 1 : (okLast ? std::min(last, size - 1) : -1);
    if (end < first)
        return std::nullopt;
    return std::pair{first, end - first + 1};
}

// A strong validator of what is served: the expanded text's digest for a template, the size and
// modification time (ms) for a file.
QByteArray entityTag(const QFileInfo &info, const QByteArray &expanded, bool isExpanded)
{
    if (isExpanded)
        return '"' + QCryptographicHash::hash(expanded, QCryptographicHash::Md5).toHex() + '"';
    return '"' + QByteArray::number(info.size(), 16) + '-'
           + QByteArray::number(info.lastModified().toMSecsSinceEpoch(), 16) + '"';
}

// An HTTP date, as Last-Modified and If-Range carry it.
QByteArray httpDate(const QDateTime &at)
{
    // The C locale keeps day and month names in English whatever the system locale is.
    return QLocale::c().toString(at.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

bool isTemplate(const QString &path, qint64 size)
{
    static const QStringList suffixes = {QStringLiteral("json"), QStringLiteral("txt"),
                                         QStringLiteral("html"), QStringLiteral("htm"),
                                         QStringLiteral("asp")};
    // Answers of services that have no file name suffix (net-disk and album endpoints) too.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // 1 << 20 is 1 MiB. Larger files are streamed from disk unexpanded.
    return size <= (1 << 20) && (suffix.isEmpty() || suffixes.contains(suffix));
}

} // namespace

// Documents name the publisher's own addresses as ${base} and ${gate:NAME}, since its ports are
// chosen at start.
QByteArray HttpService::expand(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty body, which staticFile still serves with status 200.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    text.replace("${base}", "http://127.0.0.1:" + QByteArray::number(serverPorts().value(0)));
    for (const GateServer *gate : m_gates)
        text.replace("${gate:" + gate->name().toUtf8() + '}', QByteArray::number(gate->port()));
    return text;
}

HttpService::HttpService(const PublisherConfig &config, QList<GateServer *> gates)
    : m_config(config), m_root(config.contentRoot), m_accounts(config.appKey, config.accounts),
      m_gates(std::move(gates)), m_faults(config.faults)
{}

void HttpService::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    send(socket, HttpResponse::text(404, "not found\n"), false, nullptr);
}

bool HttpService::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString path = request.url().path();
    HttpResponse response;
    const Fault *fault = nullptr;
    Fault applied;
    if (request.body().size() > m_config.maxBodyBytes) {
        response = HttpResponse::text(413, "request body too large\n");
    } else {
        for (Fault &f : m_faults) {
            if (f.path == path && f.count > 0) {
                --f.count;
                // This is a copy, not a pointer into m_faults. route may append to m_faults
                // through /__admin/fault, and the delayed send still uses the fault after this
                // function returns.
                applied = f;
                fault = &applied;
                break;
            }
        }
        try {
            // route runs even when a status fault applies, so its side effects still happen; only
            // the response is replaced.
            response = route(request);
        } catch (const std::exception &e) {
            // JSON parse errors from the admin endpoints end up here and are answered with 400 and
            // the message.
            response = HttpResponse::text(400, QByteArray("bad request: ") + e.what() + '\n');
        }
        if (fault && fault->status > 0)
            response = HttpResponse::text(fault->status, "injected status\n");
    }
    if (qobject_cast<QSslSocket *>(socket))
        qInfo("TLS %s", qPrintable(path));
    qInfo("%s%s %s %d", m_logTag.constData(), request.method() == QHttpServerRequest::Method::Head ? "HEAD" : "REQ",
          qPrintable(path), response.status);
    const bool head = request.method() == QHttpServerRequest::Method::Head;
    if (fault && fault->delayMs > 0) {
        QPointer<QTcpSocket> guard(socket);
        // response and applied are captured by value. guard skips the send when the socket is gone
        // by then.
        QTimer::singleShot(fault->delayMs, this, [this, guard, response, head, applied] {
            if (guard)
                send(guard, response, head, &applied);
        });
    } else {
        send(socket, response, head, fault);
    }
    if (m_stopRequested) {
        // Once the answer has left: the connection closes, or the server drops the socket first.
        qInfo("stopping");
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            QCoreApplication::quit();
        } else {
            connect(socket, &QAbstractSocket::disconnected, this, [] { QCoreApplication::quit(); });
            connect(socket, &QObject::destroyed, this, [] { QCoreApplication::quit(); });
        }
    }
    return true;
}

HttpResponse HttpService::route(const QHttpServerRequest &request)
{
    const QString path = request.url().path();
    if (path.startsWith(u"/__admin/"))
        return admin(request, path);
    if (path.startsWith(u"/api/user/")) {
        if (request.method() != QHttpServerRequest::Method::Post)
            return HttpResponse::text(405, "POST only\n");
        return m_accounts.handle(path, request.body(), header(request, "X-Token"));
    }
    if (path == u"/static/customercare/yourIP.asp") {
        // The public IP from the configuration, or from /__admin/publicip, overrides the peer
        // address.
        const QString ip =
            m_config.publicIp.isEmpty() ? request.remoteAddress().toString() : m_config.publicIp;
        return HttpResponse::text(200,
                                  "<html><body><h1>Your IP</h1><h2>" + ip.toUtf8() + "</h2></body></html>",
                                  "text/html; charset=utf-8");
    }
    // Only the file handler is limited to GET and HEAD; the admin endpoints and the IP page accept
    // any method.
    if (request.method() != QHttpServerRequest::Method::Get
        && request.method() != QHttpServerRequest::Method::Head)
        return HttpResponse::text(405, "GET or HEAD only\n");
    return staticFile(request, path);
}

HttpResponse HttpService::staticFile(const QHttpServerRequest &request, const QString &path)
{
    // Only what lies under the content root, however the path is spelt.
    const QString relative = QDir::cleanPath(QStringLiteral("/") + path).mid(1);
    const QString file = QDir::cleanPath(m_root.absoluteFilePath(relative));
    const QFileInfo info(file);
    if (!file.startsWith(m_root.absolutePath() + u'/') || !info.isFile()
        || !info.canonicalFilePath().startsWith(m_root.canonicalPath() + u'/'))
        return HttpResponse::text(404, "not found\n");
    HttpResponse r;
    r.headers.append({"Content-Type", contentType(file)});
    r.headers.append({QByteArray("Accept-Ranges"), QByteArray("bytes")});
    qint64 size = info.size();
    // For a template, size becomes the expanded length, so ranges and Content-Length count the
    // expanded text.
    const bool expanded = isTemplate(file, size);
    if (expanded) {
        r.body = expand(file);
        size = r.body.size();
    } else {
        r.file = file;
        r.fileLength = size;
    }
    const QByteArray tag = entityTag(info, r.body, expanded);
    const QByteArray modified = httpDate(info.lastModified());
    r.headers.append({QByteArray("ETag"), tag});
    r.headers.append({QByteArray("Last-Modified"), modified});
    const QByteArray range = header(request, "Range");
    if (range.isEmpty())
        return r;
    // A range of another version of the file is answered with the whole file. A date validates
    // only a file whose time is whole seconds, since the date cannot say more.
    const QByteArray ifRange = header(request, "If-Range").trimmed();
    const bool wholeSeconds = expanded || info.lastModified().time().msec() == 0;
    if (!ifRange.isEmpty() && ifRange != tag && (ifRange != modified || !wholeSeconds))
        return r;
    const auto span = parseRange(range, size);
    if (!span) {
        HttpResponse refused = HttpResponse::text(416, {});
        refused.headers.append({"Content-Range", "bytes */" + QByteArray::number(size)});
        return refused;
    }
    r.status = 206;
    if (r.file.isEmpty()) {
        // A template is sliced in memory. A file keeps its offset and length, and send reads that
        // span from disk.
        r.body = r.body.mid(span->first, span->second);
    } else {
        r.fileOffset = span->first;
        r.fileLength = span->second;
    }
    // For offset 100 and length 100 of 1000 bytes, this is "bytes 100-199/1000".
    const QByteArray contentRange = "bytes " + QByteArray::number(span->first) + '-'
                                    + QByteArray::number(span->first + span->second - 1) + '/'
                                    + QByteArray::number(size);
    r.headers.append({QByteArray("Content-Range"), contentRange});
    return r;
}

HttpResponse HttpService::admin(const QHttpServerRequest &request, const QString &path)
{
    const QUrlQuery query(request.url());
    // An unknown phone gives an empty code string.
    if (path == u"/__admin/sms")
        return HttpResponse::json(
            200,
            QByteArray::fromStdString(json{
                {"code", m_accounts.lastSmsCode(query.queryItemValue(QStringLiteral("phone"))).toStdString()}}
                                          .dump()));
    if (path == u"/__admin/publicip") {
        if (request.method() == QHttpServerRequest::Method::Post) {
            const json body = json::parse(request.body().toStdString());
            if (!body.is_object() || !body.contains("ip") || !body["ip"].is_string())
                throw ZelError(QStringLiteral("publicip: expected {\"ip\": \"text\"}"));
            m_config.publicIp = QString::fromStdString(body["ip"].get<std::string>()).trimmed();
        }
        return HttpResponse::json(
            200, QByteArray::fromStdString(json{{"ip", m_config.publicIp.toStdString()}}.dump()));
    }
    if (path == u"/__admin/stop") {
        if (request.method() != QHttpServerRequest::Method::Post)
            return HttpResponse::text(405, "POST only\n");
        m_stopRequested = true;
        return HttpResponse::json(200, "{\"ok\":true}");
    }
    if (path == u"/__admin/fault") {
        // Added faults go after the configured ones. They apply only once earlier faults for the
        // same path are used up.
        m_faults.append(Fault::FromJson(json::parse(request.body().toStdString())));
        return HttpResponse::json(200, "{\"ok\":true}");
    }
    if (path.startsWith(u"/__admin/gate/")) {
        // 14 is the length of "/__admin/gate/", so name is the rest of the path.
        const QString name = path.mid(14);
        for (GateServer *gate : m_gates) {
            if (gate->name() != name)
                continue;
            if (request.method() == QHttpServerRequest::Method::Post) {
                const json actions = json::parse(request.body().toStdString());
                ValidateGateActions(actions);
                gate->run(actions);
            }
            return HttpResponse::json(200, QByteArray::fromStdString(gate->status().dump()));
        }
        return HttpResponse::text(404, "no such gate\n");
    }
    return HttpResponse::text(404, "no such admin endpoint\n");
}

void HttpService::send(QTcpSocket *socket, const HttpResponse &response, bool head, const Fault *fault)
{
    // A dropped response aborts before anything is written, including the status line.
    if (fault && fault->drop) {
        socket->abort();
        return;
    }
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + ReasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out +=
        "Content-Length: " + QByteArray::number(response.contentLength()) + "\r\nConnection: close\r\n\r\n";
    socket->write(out);
    qint64 toSend = head ? 0 : response.contentLength();
    if (fault && fault->cutAfter >= 0)
        toSend = std::min(toSend, fault->cutAfter);
    if (response.file.isEmpty()) {
        socket->write(response.body.left(toSend));
    } else if (toSend > 0) {
        QFile file(response.file);
        if (file.open(QIODevice::ReadOnly) && file.seek(response.fileOffset)) {
            while (toSend > 0) {
                // Reads chunks of at most 256 KiB. A short read, as from a file that shrank, ends
                // the loop early.
                const QByteArray chunk = file.read(std::min<qint64>(toSend, 256 * 1024));
                if (chunk.isEmpty())
                    break;
                socket->write(chunk);
                toSend -= chunk.size();
            }
        }
    }
    if (fault && fault->stall) {
        // Keep the connection open without finishing, for a bounded time.
        QPointer<QTcpSocket> guard(socket);
        // No disconnectFromHost here: the client sees an unfinished response until stallLimitMs
        // passes, then an abort.
        QTimer::singleShot(m_config.stallLimitMs, this, [guard] {
            if (guard)
                guard->abort();
        });
        return;
    }
    // Closing after the written bytes: a cut body simply ends early.
    socket->disconnectFromHost();
}

} // namespace zel::publisher
