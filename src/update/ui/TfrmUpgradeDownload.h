#pragma once

#include "core/Countdown.h"
#include "core/TransferRate.h"
#include "update/TDownLoads.h"

#include <QDialog>

#include <memory>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zel {

class ProgressBinder;

// The "自动更新" window: starts the package worker, follows its signals and closes itself once
// the worker is done. Beside the stop button it shows the download's speed and time left,
// refreshed twice a second. The window owns the worker: closing stops it (except while the finishing
// step runs, when closing is refused) and lets go of its signals, and the window waits for it
// when destroyed.
class TfrmUpgradeDownload : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUpgradeDownload(const PackageJob &job, QWidget *parent = nullptr);
    ~TfrmUpgradeDownload() override;

    // Starts the worker (boRepair: fetch the main package even when the game client is there)
    // and shows the window modally; returns when it closes.
    int Open(bool boRepair);

    // Why package files did not install, one line each; read after Open returned.
    QStringList Failures() const;
    const TDownLoads *worker() const { return m_worker.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void onFileStep(const QString &fileName, TDownLoadStep step);
    void onFileProgress(qint64 position, qint64 total);
    void onWorkerFinished();
    void onStop();
    void letWorkerGo();

    PackageJob m_job;
    bool FRepair = false;
    std::unique_ptr<TDownLoads> m_worker;

    QGroupBox *GroupBox1;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *LabelStatus;
    QLabel *LabelSpeed; // the download's speed and time left
    QProgressBar *ProgressBarCurDownload;
    QProgressBar *ProgressBarAll;
    QPushButton *ButtonStop;
    ProgressBinder *m_fileBar;
    ProgressBinder *m_allBar;
    QString m_fileName;
    TDownLoadStep m_step = dDownLoad;
    TransferRate m_rate;
    Countdown::Clock m_clock = Countdown::steadyClock();
};

} // namespace zel
