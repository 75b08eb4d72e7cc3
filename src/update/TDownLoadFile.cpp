#include "update/TDownLoadFile.h"

#include "core/Log.h"
#include "core/ZelError.h"
#include "platform/NativePath.h"
#include "platform/VersionInfo.h"
#include "update/HttpTransfer.h"
#include "update/ZipUnpack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>

#include <optional>

namespace zel {

namespace {

// A client for one attempt: asks for the rest of the partial file and, once the answer's head is
// in, settles where its body goes before any of it is written.
class ResumingClient : public QNetworkAccessManager {
public:
    ResumingClient(qint64 offset, QFile &out) : m_offset(offset), m_out(out) {}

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
        if (m_offset > 0)
            request.setRawHeader("Range", "bytes=" + QByteArray::number(m_offset) + '-');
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
        if (status == 206 && m_offset > 0 && range && range->first == m_offset) {
            m_answer = Answer::Rest;
        } else if (status == 416 && m_offset > 0 && range && range->first < 0 && range->second == m_offset) {
            m_answer = Answer::Complete;
        } else if (status == 200) {
            // The server sends the whole file: what is on disk is dropped.
            m_out.resize(0);
            m_answer = Answer::Whole;
        } else if (status == 206 || status == 416) {
            m_answer = Answer::Mismatch;
            m_reason = QStringLiteral("HTTP %1 does not continue at byte %2").arg(status).arg(m_offset);
            reply->abort();
        }
    }

    qint64 m_offset;
    QFile &m_out;
    QPointer<QNetworkReply> m_reply;
    Answer m_answer = Answer::None;
    QString m_reason;
};

QString readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(64 * 1024));
}

bool writeSmallFile(const QString &path, const QString &text)
{
    QFile file(path);
    const QByteArray bytes = text.toUtf8();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
           && file.flush();
}

} // namespace

QString TDownLoadFile::Failure() const
{
    const QMutexLocker lock(&m_lock);
    return FFinish ? QString() : m_failure;
}

void TDownLoadFile::fail(const QString &why)
{
    WriteLog(QStringLiteral("%1: %2").arg(FileName, why));
    const QMutexLocker lock(&m_lock);
    m_failure = why;
}

void TDownLoadFile::Stop()
{
    FStop = true;
    const QMutexLocker lock(&m_lock);
    if (auto *client = static_cast<ResumingClient *>(m_active))
        QMetaObject::invokeMethod(client, [client] { client->abortTransfer(); }, Qt::QueuedConnection);
}

void TDownLoadFile::DownLoad()
{
    while (!FStop) {
        if (!FDownFinish) {
            if (FDownLoadCount > 1)
                break;
            FDownLoadStep = dDownLoad;
            WriteLog(QStringLiteral("下载文件 FURL ") + Url);
            transfer();
        } else {
            if (FileType != ftZip)
                break;
            FDownLoadStep = dUnZipFile;
            const QString client = ToNativePath(GameDir + QStringLiteral("ZelQarix\\GameClient.exe"));
            WriteLog(QStringLiteral("DownLoad 删除 ") + GameDir + QStringLiteral("ZelQarix\\GameClient.exe")
                     + (QFileInfo::exists(client) ? QString() : QStringLiteral("   文件不存在")));
            if (unpack()) {
                WriteLog(QStringLiteral("解压文件 FFullName ") + FullName);
                WriteLog(QStringLiteral("解压文件 FFilePath ") + FilePath);
                ModifyExeFileName(FilePath);
                FFinish = true;
                break;
            }
            if (FDownLoadCount > 1)
                break;
        }
        ++FDownLoadCount;
    }
    if (FStop && !FFinish)
        fail(QStringLiteral("已停止"));
}

void TDownLoadFile::transfer()
{
    const QString part = PartName(FullName);
    const QString source = part + QStringLiteral(".url");
    QDir().mkpath(QFileInfo(FullName).absolutePath());
    qint64 offset = 0;
    if (QFileInfo(part).isFile() && readSmallFile(source) == Url) {
        offset = QFileInfo(part).size();
    } else {
        QFile::remove(part);
        if (!writeSmallFile(source, Url)) {
            fail(QStringLiteral("无法写入 %1").arg(source));
            return;
        }
    }
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) {
        fail(QStringLiteral("无法写入 %1: %2").arg(part, out.errorString()));
        return;
    }
    FWorkCountMax = offset;
    FWorkCountCur = offset;
    ResumingClient client(offset, out);
    {
        const QMutexLocker lock(&m_lock);
        if (FStop)
            return;
        m_active = &client;
    }
    const HttpTransfer t = DownloadInto(client, QUrl(Url), out, stallMs, [&](qint64 announced, qint64 received) {
        FWorkCountMax = client.base() + std::max(announced, received);
        FWorkCountCur = client.base() + received;
    }, false); // a package names no MD5 to check against
    {
        const QMutexLocker lock(&m_lock);
        m_active = nullptr;
    }
    out.close();
    const ResumingClient::Answer answer = client.answer();
    if (answer == ResumingClient::Answer::Mismatch) {
        // The server's idea of the file differs from ours: the next attempt starts from nothing.
        QFile::remove(part);
        QFile::remove(source);
        fail(client.reason());
        return;
    }
    if (answer != ResumingClient::Answer::Complete && !t.complete) {
        fail(t.status >= 300 ? QStringLiteral("HTTP %1").arg(t.status) : t.error);
        return;
    }
    QFile::remove(FullName);
    if (!QFile::rename(part, FullName)) {
        fail(QStringLiteral("无法写入 %1").arg(FullName));
        return;
    }
    QFile::remove(source);
    FWorkCountCur = FWorkCountMax.load();
    FDownFinish = true;
}

bool TDownLoadFile::unpack()
{
    FWorkCountMax = 100;
    FWorkCountCur = 0;
    try {
        const ZipUnpacked unpacked = UnpackZip(FullName, FilePath, std::max(1, QThread::idealThreadCount()), &FStop);
        for (const QString &name : unpacked.refused)
            WriteLog(QStringLiteral("%1: entry %2 refused, it leaves the destination folder").arg(FileName, name));
        FWorkCountCur = 100;
        return true;
    } catch (const ZelError &e) {
        fail(e.message());
        return false;
    }
}

void ModifyExeFileName(const QString &folder)
{
    WriteLog(QStringLiteral(" ModifyExeFileName ") + folder);
    const QString gameClient = ToNativePath(folder + QStringLiteral("/ZelQarix\\GameClient.exe"));
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo &file : files) {
        const QString path = file.absoluteFilePath();
        WriteLog(QStringLiteral(" ModifyExeFileName oldfn ") + path);
        const QString description = GetFileDescription(path);
        if (description == QStringLiteral("游戏登陆器") || !QFileInfo::exists(path))
            continue;
        WriteLog(QStringLiteral(" ModifyExeFileName newfn ") + file.fileName());
        if (file.suffix().toUpper() == QStringLiteral("EXE") && description == QStringLiteral("game Module"))
            QFile::rename(path, gameClient);
    }
}

} // namespace zel
