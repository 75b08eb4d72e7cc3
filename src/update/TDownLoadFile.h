#pragma once

#include "update/ResumableDownload.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace zel {

enum TFileType : quint8 { ftBase = 0, ftSelf = 1, ftZip = 2, ftRar = 3, ft7z = 4 };
enum TDownLoadStep : quint8 { dDownLoad = 0, dMoveFile = 1, dUnZipFile = 2, dInOne = 3 };

// One package file: fetched into FullName with resume, then (ftZip) unpacked into FilePath.
// The bytes arrive in FullName + ".part", a resumable download's partial file with its side
// record in ".part.url", which survives a killed launcher and is continued at the next attempt
// while it is still the same file at the same address. FullName appears only once every byte
// is there; an archive's files appear only once the
// whole archive unpacked. The counters and Step may be read from another thread while DownLoad
// runs; the rest is set before it. OnWork, when set, is called on DownLoad's thread each time
// Step or the counters changed.
class TDownLoadFile {
public:
    TDownLoadFile() = default;
    TDownLoadFile(const TDownLoadFile &) = delete;
    TDownLoadFile &operator=(const TDownLoadFile &) = delete;

    // At most two transfers (each retried where it failed transiently, resuming where it
    // stopped) and two unpacks; ends early when stopped.
    void DownLoad();
    // From any thread: a transfer in progress is cut off, an unpack stops between blocks.
    void Stop();

    TFileType FileType = ftBase;
    QString FileName; // shown in the progress window
    QString FilePath; // native folder the archive is unpacked into
    QString FullName; // native path of the downloaded file
    QString Url;
    QStringList Mirrors; // bases of other servers with the same file, tried in order after Url
    QString MD5;
    QString GameDir;   // native, with a trailing separator: where the game client is looked for
    int stallMs = 30000;
    RetryPolicy retry;
    std::function<void()> OnWork;

    bool Finish() const { return FFinish; }
    bool DownFinish() const { return FDownFinish; }
    int DownLoadCount() const { return FDownLoadCount; }
    qint64 WorkCountMax() const { return FWorkCountMax; }
    qint64 WorkCountCur() const { return FWorkCountCur; }
    TDownLoadStep Step() const { return FDownLoadStep; }
    bool Stopped() const { return FStop; }
    // Why the file did not finish, for the status line; empty while it may still.
    QString Failure() const;

    static QString PartName(const QString &fullName) { return fullName + QStringLiteral(".part"); }

private:
    void transfer();
    bool unpack();
    void fail(const QString &why);
    void worked();

    std::atomic<bool> FFinish = false;
    std::atomic<bool> FDownFinish = false;
    std::atomic<bool> FStop = false;
    std::atomic<int> FDownLoadCount = 0;
    std::atomic<qint64> FWorkCountMax = 0;
    std::atomic<qint64> FWorkCountCur = 0;
    std::atomic<TDownLoadStep> FDownLoadStep = dDownLoad;

    ResumableDownload m_download;
    mutable QMutex m_lock;
    QString m_failure;
};

// Renames the game module the package brought (an ".exe" file directly in folder whose version
// block says "game Module") to folder + "ZelQarix\GameClient.exe", unless that file exists.
// Launcher executables are left alone.
void ModifyExeFileName(const QString &folder);

} // namespace zel
