/*
 * Drives TDMKernelMonitor through fake clocks and a fake process table, calling its timer slot by
 * hand, and checks what it emits on OnKernelEvent. Speed findings come from comparing how far the
 * monotonic and wall clocks moved over runs of ticks. Program findings come from matching running
 * program names against a list of foreign programs, once per appearance. RunningProgramNames is
 * checked against a hand-built proc folder. A last test starts a real process under a unique name
 * and lets the default sources find it.
 */
#include "shell/TDMKernelMonitor.h"

#include "platform/RunningPrograms.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace zel;

namespace {

// Clocks and a process table the test moves by hand.
struct FakeSystem {
    // Both clocks advance by the same amounts when they agree, so they share one unit.
    qint64 monotonic = 5'000'000;
    qint64 wall = 1'700'000'000'000;
    QStringList programs;

    // The lambdas capture this, so the FakeSystem must outlive any monitor built from these
    // sources; each test declares it first.
    TDMKernelMonitor::Sources sources()
    {
        return {[this] { return monotonic; }, [this] { return wall; }, [this] { return programs; }};
    }
};

struct Finding {
    TKernelEvent event;
    QString detail;
};

// Collects what the monitor reports.
struct Findings {
    // The lambda holds this, so a Findings must stay where it was built for as long as the monitor
    // can emit.
    explicit Findings(TDMKernelMonitor &monitor)
    {
        QObject::connect(&monitor, &TDMKernelMonitor::OnKernelEvent,
                         [this](TKernelEvent event, const QString &detail) {
                             list.push_back({event, detail});
                         });
    }
    int count(TKernelEvent event) const
    {
        return int(
            std::count_if(list.begin(), list.end(), [&](const Finding &f) { return f.event == event; }));
    }
    std::vector<Finding> list;
};

} // namespace

TEST(KernelMonitor, SpeedIsJudgedOnRunsOfSuspectTicks)
{
    // Each step is (monotonic advance, wall advance) of one tick, repeated.
    using Steps = std::vector<std::pair<int, std::pair<qint64, qint64>>>;
    // Only keSpeed reports are counted. Three suspect ticks in a row make one report and two do
    // not, and a report stays single until a sound tick ends the run.
    const struct {
        const char *what;
        Steps steps;
        int findings;
    } cases[] = {
        {"clocks agree", {{20, {2000, 2000}}}, 0},
        {"drift within the ratio", {{20, {2000, 1800}}, {20, {1800, 2000}}}, 0},
        {"monotonic clock twice as fast", {{3, {4000, 2000}}}, 1},
        {"two suspect ticks are not enough", {{2, {4000, 2000}}, {1, {2000, 2000}}, {2, {4000, 2000}}}, 0},
        {"one finding per episode", {{12, {4000, 2000}}}, 1},
        {"a sound tick ends the episode", {{3, {4000, 2000}}, {1, {2000, 2000}}, {3, {4000, 2000}}}, 2},
        {"wall clock sped up", {{3, {2000, 5000}}}, 1},
        {"monotonic clock slowed down", {{3, {900, 2000}}}, 1},
        {"wall clock set back an hour once",
         {{3, {2000, 2000}}, {1, {2000, -3'600'000}}, {3, {2000, 2000}}},
         0},
        {"wall clock standing still", {{3, {2000, 0}}}, 1},
        {"machine suspended for ten minutes",
         {{3, {2000, 2000}}, {1, {2000, 600'000}}, {3, {2000, 2000}}},
         0},
        {"many short ticks add up before judging", {{200, {200, 100}}}, 1},
        {"short ticks with millisecond jitter", {{500, {3, 5}}, {500, {5, 3}}}, 0},
    };
    // A one-off jump of either clock, back an hour or forward ten minutes, is a single suspect
    // tick between sound ones, so it never makes a run of three. A pair like 2000 against 1800
    // counts as sound, while 4000:2000, 2000:5000, 900:2000 and a standing wall clock do not.
    for (const auto &c : cases) {
        FakeSystem system;
        TDMKernelMonitor monitor(system.sources());
        Findings findings(monitor);
        // The first call only takes the readings that the next ticks are compared against.
        monitor.TimerExecTimer();
        for (const auto &[times, advance] : c.steps) {
            for (int i = 0; i < times; ++i) {
                system.monotonic += advance.first;
                system.wall += advance.second;
                monitor.TimerExecTimer();
            }
        }
        EXPECT_EQ(findings.count(TKernelEvent::keSpeed), c.findings) << c.what;
        // The program list stays empty here, so no program may be reported.
        EXPECT_EQ(findings.count(TKernelEvent::keProgram), 0) << c.what;
    }
}

TEST(KernelMonitor, SwitchingOnStartsFromFreshReadings)
{
    FakeSystem system;
    TDMKernelMonitor monitor(system.sources());
    Findings findings(monitor);
    // Switching on starts the timer at kIntervalMs.
    monitor.SetSpeedCheck(true);
    EXPECT_TRUE(monitor.SpeedCheck());
    EXPECT_EQ(monitor.TimerExec.interval(), TDMKernelMonitor::kIntervalMs);
    // Two suspect ticks, one short of a finding.
    for (int i = 0; i < 2; ++i) {
        system.monotonic += 4000;
        system.wall += 2000;
        monitor.TimerExecTimer();
    }
    // Switched off and on again while the clocks jumped apart: the time away is not judged and
    // the two suspect ticks before count no more.
    monitor.SetSpeedCheck(false);
    EXPECT_FALSE(monitor.SpeedCheck());
    system.wall += 86'400'000;
    // Switching on again takes fresh readings and resets the run. The day the wall clock jumped
    // while off is not judged, and the next suspect tick is the first of a new run, not the third.
    monitor.SetSpeedCheck(true);
    system.monotonic += 4000;
    system.wall += 2000;
    monitor.TimerExecTimer();
    EXPECT_EQ(findings.count(TKernelEvent::keSpeed), 0);
    // Stops the timer before the test's objects go away.
    monitor.SetSpeedCheck(false);
}

TEST(KernelMonitor, ForeignProgramsAreReportedWhenTheyAppear)
{
    FakeSystem system;
    TDMKernelMonitor monitor(system.sources());
    Findings findings(monitor);

    // Only the first name matches the defaults. Matching ignores case and a ".exe" ending but
    // takes the whole name, so the shorter third name is not reported.
    system.programs = {QStringLiteral("bash"), QStringLiteral("CheatEngine-x86_64.exe"),
                       QStringLiteral("cheatengine-x86")};
    monitor.TimerExecTimer();
    ASSERT_EQ(findings.list.size(), 1u);
    EXPECT_EQ(findings.list[0].event, TKernelEvent::keProgram);
    EXPECT_EQ(findings.list[0].detail, QStringLiteral("CheatEngine-x86_64.exe"));

    // A program that is still running is not reported on the next tick.
    monitor.TimerExecTimer();
    EXPECT_EQ(findings.list.size(), 1u) << "still running: not reported again";

    system.programs = {QStringLiteral("bash")};
    // A tick without it clears its record, so its return counts as a new appearance.
    monitor.TimerExecTimer();
    system.programs = {QStringLiteral("cheatengine-x86_64"), QStringLiteral("scanmem")};
    monitor.TimerExecTimer();
    ASSERT_EQ(findings.list.size(), 3u) << "back after it was gone, and one more";
    EXPECT_EQ(findings.list[1].detail, QStringLiteral("cheatengine-x86_64"));
    EXPECT_EQ(findings.list[2].detail, QStringLiteral("scanmem"));

    // A list of the publisher's own replaces the defaults; a Windows name matches either way.
    monitor.setForeignPrograms({QStringLiteral("SpeedHack.EXE"), QString()});
    system.programs = {QStringLiteral("scanmem"), QStringLiteral("speedhack"), QStringLiteral("bash")};
    monitor.TimerExecTimer();
    ASSERT_EQ(findings.list.size(), 4u);
    EXPECT_EQ(findings.list[3].detail, QStringLiteral("speedhack"));
    EXPECT_EQ(findings.count(TKernelEvent::keSpeed), 0);
}

TEST(KernelMonitor, StatusLineTexts)
{
    // Each event kind has its own fixed status text.
    EXPECT_EQ(KernelEventMessage(TKernelEvent::keSpeed),
              QStringLiteral("发现系统速度不正常，请勿使用加速软件"));
    EXPECT_EQ(KernelEventMessage(TKernelEvent::keProgram), QStringLiteral("发现系统内运行有外挂软件"));
}

TEST(RunningPrograms, ProcessTableGivesArgumentAndKernelNames)
{
    QTemporaryDir proc;
    // Writes one file of the fake proc folder, making its numbered folder first.
    const auto write = [&](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(proc.filePath(path)).absolutePath());
        QFile file(proc.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // A Windows program under a compatibility layer, a kernel thread without arguments, a
    // program started by its path, a folder that is no process, and a process that ended
    // between the listing and the reads.
    write(QStringLiteral("120/cmdline"), QByteArray("C:\\Games\\Tools\\CheatEngine.exe\0-x\0", 35));
    write(QStringLiteral("120/comm"), "CheatEngine.exe\n");
    write(QStringLiteral("2/cmdline"), "");
    write(QStringLiteral("2/comm"), "kthreadd\n");
    write(QStringLiteral("4711/cmdline"), QByteArray("/usr/bin/scanmem\0--pid\0001\0", 25));
    write(QStringLiteral("4711/comm"), "scanmem\n");
    write(QStringLiteral("net/comm"), "not a process\n");
    QDir().mkpath(proc.filePath(QStringLiteral("999")));
    // The name is the base of the first argument, with backslash or slash paths stripped. When the
    // arguments are empty it is comm without its newline. A folder whose name is not a number
    // gives nothing, and so does a numbered folder without the files.
    EXPECT_EQ(RunningProgramNames(proc.path()),
              (QStringList{QStringLiteral("CheatEngine.exe"), QStringLiteral("kthreadd"),
                           QStringLiteral("scanmem")}));
}

TEST(KernelMonitor, SeesARealProcessByItsName)
{
    // The binary is copied under a new name so the process table shows that name.
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    QTemporaryDir dir;
    // A name nothing else on the machine carries, longer than the kernel keeps.
    const QString name = QStringLiteral("zelfoe-") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    const QString program = dir.filePath(name);
    ASSERT_TRUE(QFile::copy(sleep, program));
    QProcess foe;
    foe.start(program, {QStringLiteral("30")});
    ASSERT_TRUE(foe.waitForStarted());

    TDMKernelMonitor monitor;
    // The entry carries ".exe" and the process does not, and it still matches, as in the fake
    // tests.
    monitor.setForeignPrograms({name + QStringLiteral(".exe")});
    Findings findings(monitor);
    // No tick is run: switching on alone checks the programs once, which the single finding
    // proves.
    monitor.SetSpeedCheck(true);
    monitor.SetSpeedCheck(false);
    // Killed before the assertions so a failed check does not leave it running.
    foe.kill();
    foe.waitForFinished();
    ASSERT_EQ(findings.list.size(), 1u);
    EXPECT_EQ(findings.list[0].event, TKernelEvent::keProgram);
    // The detail is the full name even though the kernel keeps a shorter one, so it comes from the
    // arguments.
    EXPECT_EQ(findings.list[0].detail, name);
}
