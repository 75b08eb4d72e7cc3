#include "update/ResumableDownload.h"

#include "core/Digest.h"
#include "core/Log.h"
#include "core/ZelError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>

#include <optional>

namespace zel {

namespace {

// What is known of the file a partial download belongs to, kept beside it: the address on the
// first line, then what the server said of the file ("size N", "etag TAG", "last-modified
// DATE"), so that a later attempt continues only the same version of it.
struct SideRecord {
    QString url;
    qint64 size = -1;
    QByteArray etag;
    QByteArray lastModified;

    // What If-Range carries: the entity tag, else the date.
    QByteArray validator() const { return etag.isEmpty() ? lastModified : etag; }
};

SideRecord readRecord(const QString &path)
{
    SideRecord record;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return record;
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    record.url = QString::fromUtf8(lines.value(0));
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype blank = line.indexOf(' ');
        const QByteArray key = line.left(blank);
        const QByteArray value = blank < 0 ? QByteArray() : line.mid(blank + 1);
        if (key == "size")
            record.size = value.toLongLong();
        else if (key == "etag")
            record.etag = value;
        else if (key == "last-modified")
            record.lastModified = value;
    }
    return record;
}

bool writeRecord(const QString &path, const SideRecord &record)
{
    QByteArray bytes = record.url.toUtf8();
    if (record.size >= 0)
        bytes += "\nsize " + QByteArray::number(record.size);
    if (!record.etag.isEmpty())
        bytes += "\netag " + record.etag;
    if (!record.lastModified.isEmpty())
        bytes += "\nlast-modified " + record.lastModified;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
           && file.flush();
}

// A client for one attempt: asks for the rest of the partial file if it is still the version the
// record names and, once the answer's head is in, settles where its body goes and records what
// the server says of the file before any of the body is written.
class ResumingClient : public QNetworkAccessManager {
public:
    ResumingClient(qint64 offset, QFile &out, SideRecord record, QString recordPath)
        : m_offset(offset), m_out(out), m_record(std::move(record)), m_recordPath(std::move(recordPath))
    {}

    enum class Answer { None, Whole, Rest, Complete, Mismatch };
    Answer answer() const { return m_answer; }
    // Where the body's first byte lands in the file.
    qint64 base() const { return m_answer == Answer::Rest ? m_offset : 0; }
    QString reason() const { return m_reason; }

    void abortTransfer()
    {
        if (m_reply)
            m_reply->abort();
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &original, QIODevice *data) override
    {
        QNetworkRequest request(original);
        if (m_offset > 0) {
            request.setRawHeader("Range", "bytes=" + QByteArray::number(m_offset) + '-');
            // A file changed at the same address is sent whole instead of continued.
            if (!m_record.validator().isEmpty())
                request.setRawHeader("If-Range", m_record.validator());
        }
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        m_reply = reply;
        connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { settle(reply); });
        return reply;
    }

private:
    // "bytes first-last/total" or "bytes */total".
    static std::optional<std::pair<qint64, qint64>> contentRange(const QByteArray &value)
    {
        static const QRegularExpression form(QStringLiteral("^bytes\\s+(\\d+|\\*)(?:-(\\d+))?/(\\d+)$"));
        const auto match = form.match(QString::fromLatin1(value.trimmed()));
        if (!match.hasMatch())
            return std::nullopt;
        const qint64 first = match.captured(1) == u"*" ? -1 : match.captured(1).toLongLong();
        return std::pair{first, match.captured(3).toLongLong()};
    }

    void settle(QNetworkReply *reply)
    {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (m_answer != Answer::None || status == 0 || (status >= 300 && status < 400))
            return;
        const auto range = contentRange(reply->rawHeader("Content-Range"));
        // A size recorded before must still be the file's.
        const bool sameSize = !range || m_record.size < 0 || range->second == m_record.size;
        if (status == 206 && m_offset > 0 && range && range->first == m_offset && sameSize) {
            m_answer = Answer::Rest;
        } else if (status == 416 && m_offset > 0 && range && range->first < 0 && range->second == m_offset
                   && sameSize) {
            m_answer = Answer::Complete;
        } else if (status == 200) {
            // The server sends the whole file: what is on disk is dropped.
            m_out.resize(0);
            m_answer = Answer::Whole;
        } else if (status == 206 || status == 416) {
            m_answer = Answer::Mismatch;
            m_reason = QStringLiteral("HTTP %1 does not continue at byte %2").arg(status).arg(m_offset);
            reply->abort();
            return;
        }
        if (m_answer == Answer::Whole || m_answer == Answer::Rest)
            remember(reply,
                     status == 206 && range
                         ? range->second
                         : reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(),
                     status == 200);
    }

    // What the server says of the file, for the next attempt; a weak tag cannot validate a range.
    void remember(QNetworkReply *reply, qint64 size, bool whole)
    {
        SideRecord record{m_record.url, size > 0 ? size : -1, reply->rawHeader("ETag").trimmed(),
                          reply->rawHeader("Last-Modified").trimmed()};
        if (record.etag.startsWith("W/"))
            record.etag.clear();
        if (!whole && record.validator().isEmpty())
            record = m_record;
        if (!writeRecord(m_recordPath, record))
            WriteLog(QStringLiteral("无法写入 %1").arg(m_recordPath));
    }

    qint64 m_offset;
    QFile &m_out;
    SideRecord m_record;
    QString m_recordPath;
    QPointer<QNetworkReply> m_reply;
    Answer m_answer = Answer::None;
    QString m_reason;
};

} // namespace

void ResumableDownload::Stop()
{
    m_stop = true;
    const QMutexLocker lock(&m_lock);
    if (auto *client = static_cast<ResumingClient *>(m_active))
        QMetaObject::invokeMethod(
            client, [client] { client->abortTransfer(); }, Qt::QueuedConnection);
}

void ResumableDownload::Discard() const
{
    QFile::remove(partPath);
    QFile::remove(RecordPath(partPath));
}

HttpTransfer ResumableDownload::Run()
{
    const QStringList sources = MirroredAddresses(address, mirrors);
    if (sources.size() == 1)
        return WithRetries(
            retry, what, [this] { return attempt(address); }, &m_stop);
    HttpTransfer t;
    for (qsizetype i = 0; i < sources.size() && !m_stop; ++i) {
        t = attempt(sources[i]);
        if (t.complete || m_stop)
            break;
        if (i + 1 < sources.size())
            WriteLog(QStringLiteral("下载 %1 失败 (%2)，改从 %3 下载").arg(what, t.error, sources[i + 1]));
        else
            WriteLog(QStringLiteral("下载 %1 失败 (%2)，各个地址都已试过").arg(what, t.error));
    }
    return t;
}

// One attempt from source, continuing the partial file where it matches the server's file.
HttpTransfer ResumableDownload::attempt(const QString &source)
{
    const QString recordPath = RecordPath(partPath);
    const auto failed = [](const QString &why, HttpTransfer outcome = {}) {
        outcome.complete = false;
        outcome.error = why;
        return outcome;
    };
    QDir().mkpath(QFileInfo(partPath).absolutePath());
    qint64 offset = 0;
    SideRecord record = readRecord(recordPath);
    if (QFileInfo(partPath).isFile() && record.url == address) {
        offset = QFileInfo(partPath).size();
    } else {
        QFile::remove(partPath);
        record = SideRecord();
        record.url = address;
        if (!writeRecord(recordPath, record))
            return failed(QStringLiteral("无法写入 %1").arg(recordPath));
    }
    QFile out(partPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        return failed(QStringLiteral("无法写入 %1: %2").arg(partPath, out.errorString()));
    if (progress)
        progress(offset, offset);
    ResumingClient client(offset, out, record, recordPath);
    {
        const QMutexLocker lock(&m_lock);
        if (m_stop)
            return failed(QStringLiteral("已停止"));
        m_active = &client;
    }
    HttpTransfer t = DownloadInto(
        client, QUrl(source), out, stallMs,
        [&](qint64 announced, qint64 received) {
            if (progress)
                progress(client.base() + received, client.base() + std::max(announced, received));
        },
        hash && offset == 0);
    {
        const QMutexLocker lock(&m_lock);
        m_active = nullptr;
    }
    out.close();
    const ResumingClient::Answer answer = client.answer();
    if (answer == ResumingClient::Answer::Mismatch) {
        // The server's idea of the file differs from ours: the next attempt starts from nothing.
        Discard();
        t.transient = true;
        return failed(client.reason(), t);
    }
    if (answer != ResumingClient::Answer::Complete && !t.complete) {
        // Nothing worth continuing is kept.
        if (QFileInfo(partPath).size() == 0)
            Discard();
        return failed(t.status >= 300 ? QStringLiteral("HTTP %1").arg(t.status) : t.error, t);
    }
    QFile::remove(recordPath);
    HttpTransfer done;
    done.complete = true;
    done.status = t.status;
    done.received = QFileInfo(partPath).size();
    if (hash) {
        try {
            done.md5 = offset == 0 ? t.md5 : MD5OfFile(partPath);
        } catch (const ZelError &e) {
            return failed(e.message());
        }
    }
    if (progress)
        progress(done.received, done.received);
    return done;
}

QString MirroredAddress(const QString &address, const QString &mirror)
{
    if (!IsWebLink(address) || !IsWebLink(mirror))
        return {};
    const QUrl from(address);
    const QUrl base(mirror);
    QUrl to(from);
    to.setScheme(base.scheme());
    to.setAuthority(base.authority());
    QString prefix = base.path(QUrl::FullyEncoded);
    if (prefix.endsWith(u'/'))
        prefix.chop(1);
    to.setPath(prefix + from.path(QUrl::FullyEncoded), QUrl::TolerantMode);
    return to.toString(QUrl::FullyEncoded);
}

QStringList MirroredAddresses(const QString &address, const QStringList &mirrors)
{
    QStringList all{address};
    for (const QString &mirror : mirrors) {
        const QString other = MirroredAddress(address, mirror);
        if (!other.isEmpty() && !all.contains(other))
            all.append(other);
    }
    return all;
}

} // namespace zel
