/*
 * Drives the upgrade window against a local publisher process that serves one zip package,
 * optionally with injected faults. The window installs the package into a fresh game folder.
 * Open(false) keeps the event loop turning until the window closes, so each test schedules its
 * probes beforehand: repeating timers sample labels, and zero-delay single shots act once the
 * window runs. Between them, the tests check the status texts, the two progress bars, the speed
 * label under a process-wide TransferBudget limit, the stop button, a title-bar close, and the
 * case where there is nothing to download.
 */
#include "update/TransferBudget.h"
#include "update/ui/TfrmUpgradeDownload.h"

#include "TestZip.h"
#include "UpdateTestSupport.h"
#include "support/PublisherProcess.h"
#include "support/WaitUntil.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zel;
using json = nlohmann::json;

namespace {

// The fixture serves mod_tvbn.zip, holding one entry of 300000 uncompressible bytes, so the
// archive is larger than the 50000-byte cut point the stall tests use. Its 60-second stall limit
// is longer than any test waits. gameDir ends in '/' because the tests append relative paths to
// it.
struct Window {
    explicit Window(const json &faults = json::array())
        : publisher(json{{"stallLimitMs", 60000}, {"faults", faults}})
    {
        writeZip(publisher.contentPath(QStringLiteral("p/mod_tvbn.zip")),
                 {{"ZelQarix/GameClient.exe", noise(300000, 5)}});
        job.gameDir = dir.path() + u'/';
        job.FirstZip = publisher.url() + QStringLiteral("/p/mod_tvbn.zip");
    }

    PublisherProcess publisher;
    QTemporaryDir dir;
    PackageJob job;
};

} // namespace

TEST(UpgradeWindow, FollowsTheWorkerAndClosesItselfWhenDone)
{
    Window w;
    TfrmUpgradeDownload form(w.job);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("自动更新"));
    EXPECT_EQ(form.size(), QSize(404, 136));
    for (const char *name : {"GroupBox1", "Label1", "Label2", "Label3", "LabelStatus",
                             "ProgressBarCurDownload", "ProgressBarAll", "ButtonStop"})
        EXPECT_NE(form.findChild<QObject *>(QLatin1String(name)), nullptr) << name;

    QStringList seen;
    QTimer watch;
    // Only changes in the status text are recorded, so the last entry is what the window showed
    // just before it closed.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString text = form.findChild<QLabel *>(QStringLiteral("LabelStatus"))->text();
        if (seen.isEmpty() || seen.last() != text)
            seen.append(text);
    });
    watch.start(5);
    form.Open(false);
    watch.stop();

    EXPECT_TRUE(form.Failures().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(w.job.gameDir + QStringLiteral("ZelQarix/GameClient.exe")));
    // After a successful run, the worker is left in the dsClosing state.
    EXPECT_EQ(form.worker()->State(), dsClosing);
    const auto *all = form.findChild<QProgressBar *>(QStringLiteral("ProgressBarAll"));
    EXPECT_EQ(all->value(), all->maximum()) << "full bars at the end";
    EXPECT_EQ(seen.last(), QStringLiteral("更新完成..."));
}

// The window holds no timer: what it shows arrives with the worker's signals. While the download
// stalls nothing arrives and nothing in the window ticks, yet it shows where the worker stands.
TEST(UpgradeWindow, FollowsTheWorkersSignalsWithoutPolling)
{
    // The publisher sends 50000 bytes of the package and then holds the connection open without
    // sending more.
    Window w(json::array({{{"path", "/p/mod_tvbn.zip"}, {"cutAfter", 50000}, {"stall", true}}}));
    const qint64 size = QFileInfo(w.publisher.contentPath(QStringLiteral("p/mod_tvbn.zip"))).size();
    ASSERT_GT(size, 50000);
    TfrmUpgradeDownload form(w.job);
    EXPECT_TRUE(form.findChildren<QTimer *>().isEmpty());
    const auto *label = form.findChild<QLabel *>(QStringLiteral("LabelStatus"));
    const auto *file = form.findChild<QProgressBar *>(QStringLiteral("ProgressBarCurDownload"));
    const auto *all = form.findChild<QProgressBar *>(QStringLiteral("ProgressBarAll"));
    const QString stalled = QStringLiteral("正在下载 mod_tvbn.zip (50000/%1)").arg(size);

    // Timer events that reach the window or anything in it.
    int ticks = 0;
    // The counter walks from each timer event's receiver up through its parents and counts the
    // event when it reaches the form. It returns false, so every event is still delivered.
    struct TickCounter : QObject {
        TickCounter(const QWidget &form, int &ticks) : form(form), ticks(ticks) {}
        bool eventFilter(QObject *receiver, QEvent *event) override
        {
            if (event->type() == QEvent::Timer)
                for (const QObject *o = receiver; o; o = o->parent())
                    ticks += o == &form;
            return false;
        }
        const QWidget &form;
        int &ticks;
    } counter(form, ticks);

    QString shown;
    int fileValue = -1, fileMaximum = -1, allValue = -1, allMaximum = -1, quietTicks = -1;
    bool unchanged = false;
    QTimer::singleShot(0, [&] {
        waitUntil([&] { return label->text() == stalled; }, 20000);
        shown = label->text();
        fileValue = file->value();
        fileMaximum = file->maximum();
        allValue = all->value();
        allMaximum = all->maximum();
        // The filter goes in only after the stall has been reached, so timers that run while the
        // download is still active are not counted; the quiet period lasts 300 ms.
        qApp->installEventFilter(&counter);
        QTest::qWait(300);
        qApp->removeEventFilter(&counter);
        quietTicks = ticks;
        unchanged = label->text() == shown && file->value() == fileValue;
        form.close();
    });
    form.Open(false);

    EXPECT_EQ(shown, stalled);
    // The bars count in thousandths: 50000 bytes of the package, the first of one file.
    EXPECT_EQ(fileMaximum, 1000);
    // Integer division: were the package 300200 bytes, 50000 * 1000 / 300200 would give 166.
    EXPECT_EQ(fileValue, 50000 * 1000 / size);
    EXPECT_EQ(allMaximum, 1000);
    // The overall bar stays at zero because the package's only file has not finished.
    EXPECT_EQ(allValue, 0);
    EXPECT_EQ(quietTicks, 0) << "something in the window ticks while the worker is quiet";
    EXPECT_TRUE(unchanged);
}

// Under a download limit of 100 KB/s the package takes a few seconds, and meanwhile the window
// shows its speed and time left beside the stop button; the limit is the process's own.
TEST(UpgradeWindow, ShowsTheSpeedAndTimeLeftOfTheDownload)
{
    Window w;
    // 100 << 10 is 102400 bytes per second. The budget is shared by the whole process, so the
    // scope guard puts it back to 0 even when an assertion returns early.
    TransferBudget::Shared().SetLimit(100 << 10);
    const auto unlimited = qScopeGuard([] { TransferBudget::Shared().SetLimit(0); });
    TfrmUpgradeDownload form(w.job);
    const auto *speed = form.findChild<QLabel *>(QStringLiteral("LabelSpeed"));
    ASSERT_NE(speed, nullptr);
    EXPECT_TRUE(form.rect().contains(speed->geometry()));
    QStringList seen;
    QImage shot;
    int fits = 0; // figures shown whole, the label wide enough for them
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!speed->text().isEmpty() && (seen.isEmpty() || seen.last() != speed->text())) {
            seen.append(speed->text());
            // fits counts every distinct text whose size hint fit inside the label's width when it
            // was sampled, so it equals seen.size() only if every text fitted.
            fits += speed->sizeHint().width() <= speed->width();
            if (shot.isNull())
                shot = form.grab().toImage();
        }
    });
    watch.start(20);
    form.Open(false);
    watch.stop();
    EXPECT_TRUE(form.Failures().isEmpty());
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(fits, seen.size());
    // The screenshot's name carries the device pixel ratio, so runs at different scales keep
    // separate images.
    shot.save(QDir(QStringLiteral(ZEL_TEST_OUTPUT_DIR))
                  .filePath(QStringLiteral("upgrade-speed-scale%1.png").arg(qRound(shot.devicePixelRatio()))));
    static const QRegularExpression shape(QStringLiteral("^下载速度 (\\d+\\.\\d) KB/s，剩余 \\d\\d:\\d\\d$"));
    for (const QString &text : std::as_const(seen)) {
        const QRegularExpressionMatch match = shape.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        // Within the limit, give or take what the window's second of history rounds off.
        EXPECT_LE(match.captured(1).toDouble(), 125.0) << text.toStdString();
    }
}

TEST(UpgradeWindow, NothingToDoClosesAtOnceWithFullBars)
{
    Window w;
    // With the client file already present, the worker finds nothing to fetch, and the bars must
    // still report full rather than 0 of 0.
    writeFileBytes(w.job.gameDir + QStringLiteral("ZelQarix/GameClient.exe"), "client");
    TfrmUpgradeDownload form(w.job);
    form.Open(false);
    EXPECT_EQ(form.worker()->Count(), 0);
    for (const char *name : {"ProgressBarCurDownload", "ProgressBarAll"}) {
        const auto *bar = form.findChild<QProgressBar *>(QLatin1String(name));
        EXPECT_GT(bar->maximum(), 0) << name;
        EXPECT_EQ(bar->value(), bar->maximum()) << name;
    }
}

TEST(UpgradeWindow, TheStopButtonEndsAStalledDownloadAndKeepsWhatArrived)
{
    Window w(json::array({{{"path", "/p/mod_tvbn.zip"}, {"cutAfter", 50000}, {"stall", true}}}));
    TfrmUpgradeDownload form(w.job);
    QString statusWhileStalled;
    QImage shot;
    QRect statusArea;
    QTimer::singleShot(0, [&] {
        waitUntil(
            [&] {
                // The partial file reaching exactly 50000 bytes means the stall point has been
                // reached.
                return QFileInfo(TDownLoadFile::PartName(w.job.gameDir + QStringLiteral("mod_tvbn.zip")))
                           .size()
                       == 50000;
            },
            20000);
        // The short wait gives the status label time to show the stalled count before it is read
        // and the window is grabbed.
        QTest::qWait(120);
        const auto *label = form.findChild<QLabel *>(QStringLiteral("LabelStatus"));
        statusWhileStalled = label->text();
        shot = form.grab().toImage();
        statusArea = QRect(label->mapTo(&form, QPoint(0, 0)), label->size());
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("ButtonStop")), Qt::LeftButton);
    });
    QElapsedTimer clock;
    clock.start();
    form.Open(false);
    // Thirty seconds is half the publisher's 60-second stall limit, so finishing sooner means the
    // stop interrupted the stall.
    EXPECT_LT(clock.elapsed(), 30000) << "the stop waited for the stall bound";
    EXPECT_TRUE(statusWhileStalled.startsWith(QStringLiteral("正在下载 mod_tvbn.zip (50000/")))
        << statusWhileStalled.toStdString();
    EXPECT_FALSE(form.isVisible());
    ASSERT_FALSE(shot.isNull());
    shot.save(QDir(QStringLiteral(ZEL_TEST_OUTPUT_DIR)).filePath(QStringLiteral("upgrade-download.png")));
    // Any strongly blue pixel inside the label's area counts as blue status text.
    bool blueText = false;
    for (int y = statusArea.top(); y <= statusArea.bottom(); ++y)
        for (int x = statusArea.left(); x <= statusArea.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            blueText = blueText || (c.blue() > 150 && c.red() < 100 && c.green() < 100);
        }
    EXPECT_TRUE(blueText) << "the status is written in blue";
    // The stopped download counts as one failure, and its partial file keeps the 50000 bytes that
    // arrived.
    ASSERT_EQ(form.Failures().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(w.job.gameDir + QStringLiteral("ZelQarix/GameClient.exe")));
    EXPECT_EQ(QFileInfo(TDownLoadFile::PartName(w.job.gameDir + QStringLiteral("mod_tvbn.zip"))).size(),
              50000);
}

TEST(UpgradeWindow, AWindowClosedFromItsTitleBarTakesItsWorkerDownWithIt)
{
    Window w(json::array({{{"path", "/p/mod_tvbn.zip"}, {"cutAfter", 1000}, {"stall", true}}}));
    // A unique_ptr lets the test destroy the window while the worker may still exist. The single
    // shot below uses the form as its context, so it is dropped if the form goes first.
    auto form = std::make_unique<TfrmUpgradeDownload>(w.job);
    const QString part = TDownLoadFile::PartName(w.job.gameDir + QStringLiteral("mod_tvbn.zip"));
    // What the worker was doing when the window closed: the package's first bytes had arrived
    // and its download was still going.
    qint64 arrived = 0;
    const TDownLoadFile *downloading = nullptr;
    QTimer::singleShot(0, form.get(), [&] {
        waitUntil([&] { return QFileInfo(part).size() == 1000; }, 20000);
        arrived = QFileInfo(part).size();
        const TDownLoadFile *current = form->worker()->Current();
        // The download is recorded only if it was still going at the moment of the close, which
        // the checks after Open rely on.
        if (form->worker()->isRunning() && current && !current->Stopped())
            downloading = current;
        form->close();
    });
    form->Open(false);
    EXPECT_EQ(arrived, 1000);
    ASSERT_NE(downloading, nullptr) << "no download was going when the window closed";
    EXPECT_FALSE(form->isVisible());

    const TDownLoads *worker = form->worker();
    // The worker is expected to end by itself once its window has closed, without the form being
    // destroyed.
    waitUntil([&] { return worker->isFinished(); }, 20000);
    EXPECT_TRUE(worker->isFinished()) << "the worker went on after its window closed";
    EXPECT_TRUE(downloading->Stopped());
    EXPECT_EQ(form->Failures().size(), 1);
    EXPECT_EQ(QFileInfo(part).size(), 1000);
    EXPECT_FALSE(QFileInfo::exists(w.job.gameDir + QStringLiteral("ZelQarix/GameClient.exe")));
    // The short wait delivers any signals still queued from the worker after the window is gone.
    form.reset(); // waits for the worker; nothing of it reaches the destroyed window
    QTest::qWait(100);
}
