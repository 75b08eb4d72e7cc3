/*
 * Fetches the launcher's data file only when it is absent. A small version answer from the content
 * server names the data file, and the download goes ahead only if that answer's version matches
 * this build and the name is a plain file name.
 */
#include "update/DataFilePresence.h"

#include "core/Log.h"
#include "update/HttpTransfer.h"
#include "update/TDownLoadFile.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTimeZone>
#include <QUrl>

namespace zel {

namespace {
const QString kBuildVersion = QStringLiteral("1.0.0.0");
}

qint64 LocalClockSeconds(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    // The local wall-clock fields are reread as UTC, so 12:00 local at UTC+8 yields the seconds of
    // 12:00 UTC rather than 04:00 UTC.
    return QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch();
}

void CheckDataFilePresence(const QString &dataFile, const QString &contentServer, const QDateTime &now,
                           int stallMs)
{
    if (QFileInfo::exists(dataFile))
        return;
    QString base = contentServer;
    while (base.endsWith(u'/'))
        base.chop(1);
    QNetworkAccessManager manager;
    const QUrl versionUrl(base + QStringLiteral("/client/ZelCN/version.dat?v=%1").arg(LocalClockSeconds(now)));
    // The version answer is capped at 64 KiB; an answer that is larger or that fails is logged,
    // and nothing is downloaded.
    const Fetched answer = FetchBytes(manager, versionUrl, stallMs, 64 * 1024);
    if (!answer.ok) {
        WriteLog(QStringLiteral("data file check: %1: %2").arg(versionUrl.toString(), answer.error));
        return;
    }
    const QJsonObject version = QJsonDocument::fromJson(answer.body).object();
    const QString name = version.value(QStringLiteral("tvbn-pcgamecfg")).toString();
    if (version.value(QStringLiteral("tvbn-version")).toString() != kBuildVersion || name.isEmpty())
        return;
    // A name that is no plain file name would put the file somewhere else.
    if (name.contains(u'/') || name.contains(u'\\') || name == u"." || name == u"..")
        return;
    TDownLoadFile file;
    file.FileType = ftBase;
    file.FilePath = QFileInfo(dataFile).absolutePath();
    file.FullName = dataFile;
    file.FileName = QFileInfo(dataFile).fileName();
    file.Url = base + QStringLiteral("/client/ZelCN/%1?v=%2").arg(name).arg(LocalClockSeconds(now));
    file.stallMs = stallMs;
    file.DownLoad();
    // A half-fetched data file is worth nothing at the next start; the reader reports it missing.
    QFile::remove(TDownLoadFile::PartName(dataFile));
    QFile::remove(TDownLoadFile::PartName(dataFile) + QStringLiteral(".url"));
}

} // namespace zel
