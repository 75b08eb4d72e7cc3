/*
 * Runs two checks on a QTimer. Each tick first compares how far the monotonic clock and the wall
 * clock advanced since the last judged base. It then matches the running program names against the
 * foreign list. Clock readings and program names come only through the injected Sources, so
 * checkSpeed and checkPrograms contain no platform calls. Findings go out as OnKernelEvent, each
 * with a log line. The constructor only configures the timer; SetSpeedCheck(true) must be called
 * to start it.
 */
#include "shell/TDMKernelMonitor.h"

#include "core/Log.h"
#include "platform/RunningPrograms.h"

#include <QDateTime>

#include <chrono>

namespace zel {

namespace {

// One key form is shared by the foreign list and the running names: trimmed, lower-cased, with one
// trailing ".exe" removed. For example, " CheatEngine.EXE" becomes "cheatengine.exe" and then
// "cheatengine".
QString programKey(const QString &name)
{
    QString key = name.trimmed().toLower();
    if (key.endsWith(QStringLiteral(".exe")))
        key.chop(4);
    return key;
}

} // namespace

QString KernelEventMessage(TKernelEvent event)
{
    return event == TKernelEvent::keSpeed ? QStringLiteral("发现系统速度不正常，请勿使用加速软件")
                                          : QStringLiteral("发现系统内运行有外挂软件");
}

TDMKernelMonitor::Sources TDMKernelMonitor::Sources::System()
{
    // steady_clock's epoch is arbitrary; checkSpeed only ever uses differences between its
    // readings.
    return {[] {
                return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count());
            },
            [] { return QDateTime::currentMSecsSinceEpoch(); }, [] { return RunningProgramNames(); }};
}

TDMKernelMonitor::TDMKernelMonitor(Sources sources, QObject *parent)
    : QObject(parent), m_sources(std::move(sources))
{
    TimerExec.setInterval(kIntervalMs);
    connect(&TimerExec, &QTimer::timeout, this, &TDMKernelMonitor::TimerExecTimer);
    // The default list is installed here, so a fresh monitor checks programs as soon as it is
    // started.
    setForeignPrograms(DefaultForeignPrograms());
}

QStringList TDMKernelMonitor::DefaultForeignPrograms()
{
    return {QStringLiteral("cheatengine.exe"),        QStringLiteral("cheatengine-i386.exe"),
            QStringLiteral("cheatengine-x86_64.exe"), QStringLiteral("speedgear.exe"),
            QStringLiteral("artmoney.exe"),           QStringLiteral("scanmem"),
            QStringLiteral("gameconqueror")};
}

void TDMKernelMonitor::setForeignPrograms(const QStringList &names)
{
    m_foreign.clear();
    // Entries whose key is empty, such as a blank line or a bare ".exe", are dropped, and
    // duplicate keys collapse in the set.
    for (const QString &name : names)
        if (!programKey(name).isEmpty())
            m_foreign.insert(programKey(name));
    // Forgetting what was reported makes programs that are already running be reported again at
    // the next tick under the new list.
    m_reported.clear();
}

void TDMKernelMonitor::SetSpeedCheck(bool on)
{
    // With the base dropped, the first tick after switching only records readings, so time spent
    // with the timer off is never judged as a clock jump.
    m_haveBase = false;
    m_suspectTicks = 0;
    m_speedReported = false;
    if (on) {
        // One round runs at once rather than after the first interval: programs are checked
        // immediately, while speed only records its base.
        TimerExecTimer();
        TimerExec.start();
    } else {
        TimerExec.stop();
    }
}

void TDMKernelMonitor::TimerExecTimer()
{
    checkSpeed();
    checkPrograms();
}

void TDMKernelMonitor::checkSpeed()
{
    const qint64 monotonic = m_sources.monotonicMs();
    const qint64 wall = m_sources.wallMs();
    if (!m_haveBase) {
        m_haveBase = true;
        m_baseMonotonic = monotonic;
        m_baseWall = wall;
        return;
    }
    // For example, if a tick comes 600 ms after the base on both clocks, the base is kept and the
    // next tick judges about 1600 ms. A negative difference skips that wait and is judged at once.
    const qint64 dm = monotonic - m_baseMonotonic;
    const qint64 dw = wall - m_baseWall;
    // Short spans are left to grow: a millisecond of rounding must not weigh like a speed-up.
    if (dm >= 0 && dw >= 0 && dm < kMinJudgedSpanMs && dw < kMinJudgedSpanMs)
        return;
    // The base moves only after a judged span, so each verdict covers the time since the previous
    // judged tick.
    m_baseMonotonic = monotonic;
    m_baseWall = wall;
    // At ratio 1.2, dm 2000 with dw 2500 is suspect because 2500 > 2400, while dm 2000 with dw
    // 2300 is not. A dm or dw of zero or less is always suspect.
    const bool suspect =
        dw <= 0 || dm <= 0 || double(dm) > kSpeedRatio * double(dw) || double(dw) > kSpeedRatio * double(dm);
    // A sound tick ends the episode: the count restarts and a later run of suspect ticks may be
    // reported again.
    if (!suspect) {
        m_suspectTicks = 0;
        m_speedReported = false;
        return;
    }
    // With kSuspectTicksToReport at 3, ticks 1 and 2 return here, tick 3 reports, and ticks 4 and
    // later return because m_speedReported is set.
    if (++m_suspectTicks < kSuspectTicksToReport || m_speedReported)
        return;
    m_speedReported = true;
    const QString detail = QStringLiteral("monotonic %1 ms, wall %2 ms").arg(dm).arg(dw);
    WriteLog(QStringLiteral("系统速度异常 %1").arg(detail));
    Q_EMIT OnKernelEvent(TKernelEvent::keSpeed, detail);
}

void TDMKernelMonitor::checkPrograms()
{
    // With an empty list the running programs are not even queried.
    if (m_foreign.isEmpty())
        return;
    QSet<QString> running;
    QStringList found;
    // running holds each foreign key seen this tick once, so two processes of one program produce
    // one report.
    for (const QString &name : m_sources.runningPrograms()) {
        const QString key = programKey(name);
        if (!m_foreign.contains(key) || running.contains(key))
            continue;
        running.insert(key);
        // found keeps the name as the system gave it, for the log and the signal, while matching
        // uses the key.
        if (!m_reported.contains(key))
            found.append(name);
    }
    // Replacing m_reported with this tick's set forgets programs that have exited, so they are
    // reported again if they return.
    m_reported = running;
    for (const QString &name : found) {
        WriteLog(QStringLiteral("发现外挂程序 %1").arg(name));
        Q_EMIT OnKernelEvent(TKernelEvent::keProgram, name);
    }
}

} // namespace zel
