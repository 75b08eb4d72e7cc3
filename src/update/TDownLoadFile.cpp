#include "update/TDownLoadFile.h"

#include "core/Log.h"
#include "core/ZelError.h"
#include "platform/NativePath.h"
#include "platform/VersionInfo.h"
#include "update/ZipUnpack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace zel {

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

void TDownLoadFile::worked()
{
    if (OnWork)
        OnWork();
}

void TDownLoadFile::Stop()
{
    FStop = true;
    m_download.Stop();
}

void TDownLoadFile::DownLoad()
{
    while (!FStop) {
        if (!FDownFinish) {
            if (FDownLoadCount > 1)
                break;
            FDownLoadStep = dDownLoad;
            worked();
            WriteLog(QStringLiteral("下载文件 FURL ") + Url);
            transfer();
        } else {
            if (FileType != ftZip)
                break;
            FDownLoadStep = dUnZipFile;
            worked();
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
    m_download.address = Url;
    m_download.mirrors = Mirrors;
    m_download.partPath = PartName(FullName);
    m_download.what = FileName;
    m_download.stallMs = stallMs;
    m_download.retry = retry;
    m_download.progress = [this](qint64 position, qint64 total) {
        FWorkCountMax = total;
        FWorkCountCur = position;
        worked();
    };
    const HttpTransfer t = m_download.Run();
    if (!t.complete) {
        fail(t.error);
        return;
    }
    QFile::remove(FullName);
    if (!QFile::rename(m_download.partPath, FullName)) {
        fail(QStringLiteral("无法写入 %1").arg(FullName));
        return;
    }
    FDownFinish = true;
    worked();
}

bool TDownLoadFile::unpack()
{
    FWorkCountMax = 100;
    FWorkCountCur = 0;
    worked();
    try {
        const ZipUnpacked unpacked = UnpackZip(FullName, FilePath, std::max(1, QThread::idealThreadCount()), &FStop);
        for (const QString &name : unpacked.refused)
            WriteLog(QStringLiteral("%1: entry %2 refused, it leaves the destination folder").arg(FileName, name));
        FWorkCountCur = 100;
        worked();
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
