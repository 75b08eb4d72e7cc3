#include "update/TDownLoads.h"

#include "core/Log.h"
#include "core/StrToInt.h"
#include "launch/GameEnvironment.h"
#include "platform/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <optional>

namespace zel {

namespace {
const QString kMainPackage = QStringLiteral("mod_tvbn.zip");
const QString kPatchPackage = QStringLiteral("mod_tvbn_patch.zip");
} // namespace

bool CheckVersionNeedUpate(const QString &local, const QString &remote)
{
    WriteLog(QStringLiteral(" CheckVersionNeedUpate ") + local + QStringLiteral("  ") + remote);
    if (local.isEmpty())
        return true;
    const QStringList localParts = local.split(u'.');
    const QStringList remoteParts = remote.split(u'.');
    for (qsizetype i = 0; i < remoteParts.size(); ++i) {
        if (remoteParts[i].isEmpty())
            continue;
        const int theirs = StrToInt(remoteParts[i]).value_or(0);
        const int ours = i < localParts.size() ? StrToInt(localParts[i]).value_or(0) : 0;
        if (theirs > ours)
            return true;
    }
    return false;
}

TDownLoads::TDownLoads(const PackageJob &job, bool repair, QObject *parent)
    : QThread(parent), m_job(job), FRepair(repair)
{}

TDownLoads::~TDownLoads()
{
    Stop();
    wait();
}

void TDownLoads::Stop()
{
    m_stopped = true;
    const QMutexLocker lock(&m_lock);
    for (const auto &file : FFileList)
        file->Stop();
}

QStringList TDownLoads::Failures() const
{
    const QMutexLocker lock(&m_lock);
    return m_failures;
}

void TDownLoads::run()
{
    for (;;) {
        try {
            switch (m_state) {
            case dsGetUpgrade:
                GetUpgrade();
                break;
            case dsDownLoad:
                DownloadStep();
                break;
            case dsStartInOne:
                StartInOne();
                break;
            default:
                break;
            }
        } catch (const std::exception &e) {
            WriteLog(QStringLiteral("package worker: ") + QString::fromLocal8Bit(e.what()));
            m_state = dsDone;
        }
        msleep(1);
        if (m_state >= dsDone)
            break;
    }
}

void TDownLoads::addFile(const QString &name, const QString &url, const QStringList &mirrors)
{
    auto file = std::make_unique<TDownLoadFile>();
    file->FullName = m_job.gameDir + name;
    file->FileType = ftZip;
    file->FileName = name;
    file->FilePath = m_job.gameDir;
    file->Url = url;
    file->Mirrors = mirrors;
    file->GameDir = m_job.gameDir;
    file->stallMs = m_job.stallMs;
    WriteLog(QStringLiteral(" sFileName ") + file->FileName);
    WriteLog(QStringLiteral(" sFullName ") + file->FullName);
    if (name == kMainPackage)
        WriteLog(QStringLiteral(" ver ") + m_job.resVer);
    WriteLog(QStringLiteral(" sUrl ") + file->Url);
    WriteLog(QStringLiteral(" sFilePath ") + file->FilePath);
    if (m_stopped)
        file->Stop();
    if (name == kPatchPackage)
        m_patch = file.get();
    const QMutexLocker lock(&m_lock);
    FFileList.push_back(std::move(file));
    m_count = int(FFileList.size());
}

QString TDownLoads::localVersion() const
{
    QFile file(m_job.gameDir + VersionFileName());
    if (!file.exists())
        return {};
    QJsonParseError error;
    const QJsonDocument document = file.open(QIODevice::ReadOnly)
                                       ? QJsonDocument::fromJson(AnsiCodec::toUnicode(file.read(64 * 1024)).toUtf8(), &error)
                                       : QJsonDocument();
    const QJsonValue version = document.object().value(QStringLiteral("version"));
    if (!version.isString()) {
        // What cannot be read says nothing about the patch: it is fetched again.
        WriteLog(QStringLiteral("%1 holds no version, the patch is fetched again").arg(file.fileName()));
        return {};
    }
    return version.toString();
}

bool TDownLoads::writeVersion(const QString &version)
{
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("version"), version}}).toJson(QJsonDocument::Compact);
    QSaveFile file(m_job.gameDir + VersionFileName());
    const QByteArray bytes = AnsiCodec::fromUnicode(QString::fromUtf8(json)) + "\r\n";
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    WriteLog(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    return false;
}

void TDownLoads::GetUpgrade()
{
    Q_EMIT OnPrint(QStringLiteral("正在取得更新信息..."));
    const QString gameClient = m_job.gameDir + QStringLiteral("ZelQarix/GameClient.exe");
    if (!QFileInfo::exists(gameClient) || FRepair) {
        FRepair = false;
        const QString main = m_job.gameDir + kMainPackage;
        if (QFileInfo::exists(main)) {
            WriteLog(QStringLiteral("删除文件1 ") + main);
            QFile::remove(main);
        }
        if (!m_job.FirstZip.isEmpty())
            addFile(kMainPackage, m_job.FirstZip, m_job.mainMirrors);
        WriteLog(QStringLiteral(" GetUpgrade down main package "));
    }
    WriteLog(QStringLiteral(" GetUpgrade "));
    if (!m_job.FirstVer.isEmpty()) {
        if (CheckVersionNeedUpate(localVersion(), m_job.FirstVer)) {
            WriteLog(QStringLiteral(" GetUpgrade down small package "));
            const QString patch = m_job.gameDir + kPatchPackage;
            if (QFileInfo::exists(patch)) {
                WriteLog(QStringLiteral("删除文件2 ") + patch);
                QFile::remove(patch);
            }
            m_patchVersion = m_job.FirstVer;
            addFile(kPatchPackage, m_job.FPathUrl, m_job.patchMirrors);
        } else {
            writeVersion(m_job.FirstVer);
        }
    }
    m_state = m_count > 0 ? dsDownLoad : dsStartInOne;
}

void TDownLoads::DownloadStep()
{
    Q_EMIT OnPrint(QStringLiteral("正在下载更新软件..."));
    for (int i = 0; i < m_count; ++i) {
        TDownLoadFile *file = nullptr;
        {
            const QMutexLocker lock(&m_lock);
            file = FFileList[std::size_t(i)].get();
        }
        m_currentIndex = i;
        m_current = file;
        Q_EMIT overallProgress(i, m_count);
        file->OnWork = [this, file, shown = std::optional<TDownLoadStep>()]() mutable {
            if (shown != file->Step()) {
                shown = file->Step();
                Q_EMIT fileStep(file->FileName, *shown);
            }
            Q_EMIT progress(file->WorkCountCur(), file->WorkCountMax());
        };
        file->OnWork();
        if (!file->Finish())
            file->DownLoad();
        if (file == m_patch && file->Finish())
            writeVersion(m_patchVersion);
        if (!file->Finish()) {
            const QMutexLocker lock(&m_lock);
            m_failures.append(QStringLiteral("%1 未能更新：%2").arg(file->FileName, file->Failure()));
        }
    }
    m_current = nullptr;
    m_state = dsStartInOne;
}

void TDownLoads::StartInOne()
{
    Q_EMIT OnPrint(QStringLiteral("更新完成..."));
    Q_EMIT overallProgress(m_currentIndex, FinishCount());
    const QString env = m_job.gameDir + QStringLiteral("env.json");
    if (QFileInfo(env).isFile()) {
        WriteLog(QStringLiteral(" StartInOne channel ") + QString::number(m_job.appid));
        WriteLog(QStringLiteral(" StartInOne gm ") + QString::number(m_job.Promoter));
        WriteLog(QStringLiteral(" appkey ") + (m_job.sAppKey.isEmpty() ? QString() : QStringLiteral("***")));
        nlohmann::ordered_json content;
        content["appid"] = m_job.appid;
        content["promoteid"] = m_job.Promoter;
        content["oper_mode"] = 1;
        WriteEncryptedFile(env, QString::fromStdString(content.dump()));
    }
    m_state = dsDone;
}

} // namespace zel
