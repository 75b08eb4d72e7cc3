/*
 * Builds the fixed-size update dialog by hand. Open creates the TDownLoads worker, connects its
 * signals to the status label, to the per-file handlers and to two ProgressBinders, then runs the
 * dialog modally. A new file step resets the rate meter. Progress rewrites the status text and,
 * only while downloading, the speed label. When the worker finishes, the bars fill, its state
 * becomes dsClosing and the window closes 50 ms later. A close is refused in dsStartInOne;
 * otherwise a running worker is stopped and waited for up to a second, and its signals are
 * disconnected from the window's receivers.
 */
#include "update/ui/TfrmUpgradeDownload.h"

#include "core/ui/ProgressBinder.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace zel {

namespace {
// How long the filled bars stay visible before the window closes.
constexpr int kEndShownMs = 50;
} // namespace

TfrmUpgradeDownload::TfrmUpgradeDownload(const PackageJob &job, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_job(job)
{
    setWindowTitle(QStringLiteral("自动更新"));
    setObjectName(QStringLiteral("frmUpgradeDownload"));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(404, 136);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 2, 388, 96);
    const auto label = [&](const char *name, const QString &text, int top) {
        auto *l = new QLabel(text, GroupBox1);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(10, top, 64, 18);
        return l;
    };
    Label3 = label("Label3", QStringLiteral("当前状态:"), 14);
    Label1 = label("Label1", QStringLiteral("当前进度:"), 42);
    Label2 = label("Label2", QStringLiteral("总体进度:"), 68);
    LabelStatus = new QLabel(QStringLiteral("正在取得更新信息..."), GroupBox1);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    LabelStatus->setGeometry(78, 14, 300, 18);
    LabelStatus->setStyleSheet(QStringLiteral("color: blue;"));
    const auto bar = [&](const char *name, int top) {
        auto *b = new QProgressBar(GroupBox1);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(78, top, 300, 18);
        b->setTextVisible(false);
        return b;
    };
    ProgressBarCurDownload = bar("ProgressBarCurDownload", 42);
    ProgressBarAll = bar("ProgressBarAll", 68);
    LabelSpeed = new QLabel(this);
    LabelSpeed->setObjectName(QStringLiteral("LabelSpeed"));
    LabelSpeed->setGeometry(18, 108, 290, 18);
    ButtonStop = new QPushButton(QStringLiteral("停止"), this);
    ButtonStop->setObjectName(QStringLiteral("ButtonStop"));
    ButtonStop->setGeometry(316, 104, 80, 26);
    connect(ButtonStop, &QPushButton::clicked, this, &TfrmUpgradeDownload::onStop);
    m_fileBar = new ProgressBinder(this);
    m_fileBar->addBar(ProgressBarCurDownload);
    m_allBar = new ProgressBinder(this);
    m_allBar->addBar(ProgressBarAll);

    // The window is centred on the primary screen's available area, or stays put when there is no
    // screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmUpgradeDownload::~TfrmUpgradeDownload()
{
    // The worker's destructor stops it and waits, so nothing of it outlives the window; what it
    // reported and the window has not taken yet goes with the window.
    m_worker.reset();
}

int TfrmUpgradeDownload::Open(bool boRepair)
{
    FRepair = boRepair;
    LabelStatus->clear();
    ProgressBarCurDownload->setMinimum(0);
    ProgressBarAll->setMinimum(0);
    m_worker = std::make_unique<TDownLoads>(m_job, boRepair);
    const TDownLoads *worker = m_worker.get();
    connect(worker, &TDownLoads::OnPrint, LabelStatus, &QLabel::setText);
    connect(worker, &TDownLoads::fileStep, this, &TfrmUpgradeDownload::onFileStep);
    connect(worker, &TDownLoads::progress, this, &TfrmUpgradeDownload::onFileProgress);
    connect(worker, &TDownLoads::finished, this, &TfrmUpgradeDownload::onWorkerFinished);
    m_fileBar->watch(worker);
    m_allBar->watch(worker, &TDownLoads::overallProgress);
    m_worker->start();
    return exec();
}

void TfrmUpgradeDownload::letWorkerGo()
{
    if (!m_worker)
        return;
    // Disconnecting each receiver means a worker still running after the one-second wait can keep
    // emitting without reaching the window, its label or its binders.
    for (const QObject *receiver :
         std::initializer_list<const QObject *>{this, LabelStatus, m_fileBar, m_allBar})
        m_worker->disconnect(receiver);
}

QStringList TfrmUpgradeDownload::Failures() const
{
    // Without Open having run, there are no failures to report.
    return m_worker ? m_worker->Failures() : QStringList();
}

void TfrmUpgradeDownload::onFileStep(const QString &fileName, TDownLoadStep step)
{
    m_fileName = fileName;
    m_step = step;
    // The rate meter restarts for each file, so one file's speed never carries into the next.
    m_rate.reset();
    LabelSpeed->clear();
}

void TfrmUpgradeDownload::onFileProgress(qint64 position, qint64 total)
{
    // Example: in the unzip step at 512 of 2048, the text becomes the unzip form with "name
    // (512/2048)".
    const QString form = m_step == dUnZipFile ? QStringLiteral("正在解压缩 %1 (%2/%3)")
                                              : QStringLiteral("正在下载 %1 (%2/%3)");
    LabelStatus->setText(form.arg(m_fileName).arg(position).arg(total));
    // Other steps keep the speed label that onFileStep cleared.
    if (m_step != dDownLoad)
        return;
    // nullopt leaves the label as it is; an empty rate clears it.
    if (const std::optional<QString> rate = m_rate.refresh(position, total, m_clock()))
        LabelSpeed->setText(rate->isEmpty() ? QString() : QStringLiteral("下载速度 ") + *rate);
}

void TfrmUpgradeDownload::onWorkerFinished()
{
    // The end is shown, full bars under the last status, for a moment before the window goes.
    m_fileBar->fill();
    m_allBar->fill();
    // dsClosing lets the timed close pass closeEvent, which refuses only dsStartInOne.
    m_worker->SetState(dsClosing);
    QTimer::singleShot(kEndShownMs, this, &TfrmUpgradeDownload::close);
}

void TfrmUpgradeDownload::onStop()
{
    // The stop button does nothing while the finishing step runs.
    if (m_worker && m_worker->State() == dsStartInOne)
        return;
    close();
}

void TfrmUpgradeDownload::closeEvent(QCloseEvent *event)
{
    if (m_worker && m_worker->State() == dsStartInOne) {
        event->ignore();
        return;
    }
    if (m_worker && m_worker->isRunning()) {
        m_worker->Stop();
        // The wait is bounded so the window does not hang; the destructor still waits for the
        // worker to end.
        m_worker->wait(1000);
    }
    letWorkerGo();
    QDialog::closeEvent(event);
    // exec() ends only through done(); a close from the title bar must end it as well.
    if (event->isAccepted() && isVisible())
        done(QDialog::Rejected);
}

} // namespace zel
