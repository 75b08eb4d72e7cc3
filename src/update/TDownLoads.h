#pragma once

#include "update/TDownLoadFile.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace zel {

// What the package worker is given; copied, so the worker shares nothing with the launcher.
struct PackageJob {
    QString gameDir;  // native, with a trailing separator
    QString FirstZip; // the main package's address
    QString FirstVer; // the patch version the catalogue offers
    QString FPathUrl; // the patch package's address
    QStringList mainMirrors;  // other servers with the main package (the mod information's)
    QStringList patchMirrors; // other servers with the patch package (the update catalogue's)
    QString resVer;   // the mod information's resource version, for the log
    qint32 appid = 0;
    qint32 Promoter = 0;
    QString sAppKey;
    int stallMs = 30000;
};

// Worker states, as the progress window reads them.
enum TDownLoadsState : quint8 {
    dsGetUpgrade = 1,
    dsDownLoad = 2,
    dsStartInOne = 3,
    dsDone = 5,
    dsClosing = 6,
};

// The client package worker: decides what to fetch (the main package when the game client is
// missing or a repair was asked for, the patch package when the catalogue's patch version is
// newer than the recorded one), fetches and unpacks it into the game directory, and finally
// rewrites a plain "env.json" there. It touches only its own objects and reports through its
// signals, emitted on its own thread (so queued to a window), and QThread::finished at the end.
// The patch version is recorded only once the patch has been fetched and unpacked.
class TDownLoads : public QThread {
    Q_OBJECT
public:
    TDownLoads(const PackageJob &job, bool repair, QObject *parent = nullptr);
    // Stops the work and waits for the thread.
    ~TDownLoads() override;

    // From any thread: every listed file stops; the worker then finishes.
    void Stop();

    quint8 State() const { return m_state; }
    // The window moves the state on once it has shown the end.
    void SetState(quint8 state) { m_state = state; }
    // The file being processed (owned by the worker, alive as long as it).
    TDownLoadFile *Current() const { return m_current; }
    int Count() const { return m_count; }
    // Always zero: nothing is listed for the finishing step.
    int FinishCount() const { return 0; }
    // Why files did not finish, one line each.
    QStringList Failures() const;

    // The steps, run by the thread in turn; public so each can be tried alone.
    void GetUpgrade();
    void DownloadStep();
    void StartInOne();

    static QString VersionFileName() { return QStringLiteral("mod_tvbn_version.txt"); }

Q_SIGNALS:
    // Every status text.
    void OnPrint(const QString &value);
    // The file being processed, each time it or its step changes; its progress follows.
    void fileStep(const QString &fileName, zel::TDownLoadStep step);
    // The current file's work: the bytes it has of its size while it downloads, the part of 100
    // unpacked while it unpacks.
    void progress(qint64 position, qint64 total);
    // The index of the file being processed of the files listed; while finishing, of the (empty)
    // finishing list.
    void overallProgress(qint64 position, qint64 total);

protected:
    void run() override;

private:
    void addFile(const QString &name, const QString &url, const QStringList &mirrors);
    QString localVersion() const;
    bool writeVersion(const QString &version);

    PackageJob m_job;
    bool FRepair;
    std::atomic<quint8> m_state = dsGetUpgrade;
    std::atomic<TDownLoadFile *> m_current = nullptr;
    int m_currentIndex = 0;
    std::atomic<int> m_count = 0;
    std::atomic<bool> m_stopped = false;

    mutable QMutex m_lock; // the list and the failures
    std::vector<std::unique_ptr<TDownLoadFile>> FFileList;
    QString m_patchVersion; // recorded once the patch file finished
    TDownLoadFile *m_patch = nullptr;
    QStringList m_failures;
};

// Whether remote is newer than local: true when local is empty, otherwise at the first dotted part
// of remote (empty parts skipped) whose number exceeds local's part at the same position (a part
// that is missing or no number counts as 0).
bool CheckVersionNeedUpate(const QString &local, const QString &remote);

} // namespace zel
