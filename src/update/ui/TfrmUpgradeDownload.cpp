#include "update/ui/TfrmUpgradeDownload.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <limits>

namespace zel {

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
    ButtonStop = new QPushButton(QStringLiteral("停止"), this);
    ButtonStop->setObjectName(QStringLiteral("ButtonStop"));
    ButtonStop->setGeometry(316, 104, 80, 26);
    connect(ButtonStop, &QPushButton::clicked, this, &TfrmUpgradeDownload::onStop);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(50);
    connect(Timer, &QTimer::timeout, this, &TfrmUpgradeDownload::onTimer);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmUpgradeDownload::~TfrmUpgradeDownload()
{
    Timer->stop();
    // The worker's destructor stops it and waits, so nothing of it outlives the window.
    m_worker.reset();
}

int TfrmUpgradeDownload::Open(bool boRepair)
{
    FRepair = boRepair;
    LabelStatus->clear();
    ProgressBarCurDownload->setMinimum(0);
    ProgressBarAll->setMinimum(0);
    m_worker = std::make_unique<TDownLoads>(m_job, boRepair);
    m_worker->start();
    Timer->start();
    return exec();
}

QStringList TfrmUpgradeDownload::Failures() const
{
    return m_worker ? m_worker->Failures() : QStringList();
}

void TfrmUpgradeDownload::setBar(QProgressBar *bar, qint64 position, qint64 maximum)
{
    // A bar counts in int; larger files are shown in thousandths.
    if (maximum > std::numeric_limits<int>::max()) {
        position = position * 1000 / maximum;
        maximum = 1000;
    }
    bar->setMinimum(0);
    bar->setMaximum(int(maximum));
    bar->setValue(int(std::clamp<qint64>(position, 0, maximum)));
}

void TfrmUpgradeDownload::onTimer()
{
    if (!m_worker)
        return;
    LabelStatus->setText(m_worker->StatusText());
    switch (m_worker->State()) {
    case dsDownLoad:
        if (const TDownLoadFile *file = m_worker->Current()) {
            const QString form = file->Step() == dUnZipFile ? QStringLiteral("正在解压缩 %1 (%2/%3)")
                                                             : QStringLiteral("正在下载 %1 (%2/%3)");
            LabelStatus->setText(form.arg(file->FileName).arg(file->WorkCountCur()).arg(file->WorkCountMax()));
            setBar(ProgressBarCurDownload, file->WorkCountCur(), file->WorkCountMax());
            setBar(ProgressBarAll, m_worker->CurrentIndex(), m_worker->Count());
        }
        break;
    case dsStartInOne:
        setBar(ProgressBarAll, m_worker->CurrentIndex(), m_worker->FinishCount());
        break;
    case dsDone:
        for (QProgressBar *bar : {ProgressBarCurDownload, ProgressBarAll}) {
            if (bar->maximum() == 0)
                bar->setMaximum(1);
            bar->setValue(bar->maximum());
        }
        m_worker->SetState(dsClosing);
        break;
    case dsClosing:
        Timer->stop();
        close();
        break;
    default:
        break;
    }
}

void TfrmUpgradeDownload::onStop()
{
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
        m_worker->wait(1000);
    }
    Timer->stop();
    QDialog::closeEvent(event);
    // exec() ends only through done(); a close from the title bar must end it as well.
    if (event->isAccepted() && isVisible())
        done(QDialog::Rejected);
}

} // namespace zel
