#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace zel {

// What the monitor found.
enum class TKernelEvent {
    keSpeed,  // the clocks disagree: a program is speeding the system up (or down)
    keProgram // a program of the foreign list is running
};

// The status line text for a finding.
QString KernelEventMessage(TKernelEvent event);

// Watches on a timer for a manipulated system speed and for foreign programs.
//
// Speed: every tick reads a monotonic clock and the wall clock. Speed tools work by scaling
// the clock a program reads, and they rarely scale both the same way, so over a tick the two
// clocks advance by different amounts. A tick is judged once at least kMinJudgedSpanMs passed
// on either clock; it is suspect when one clock advanced more than kSpeedRatio times the
// other (or the wall clock stood still or went back). A single suspect tick is what a clock
// set by hand, a time-service step or a suspended machine look like, so only
// kSuspectTicksToReport suspect ticks in a row are a finding. One finding per episode: the
// next is reported after a sound tick.
// A tool that scales both clocks alike is not seen by this check.
//
// Programs: every tick compares the names of the running programs with the foreign list,
// without regard to case and with a trailing ".exe" ignored on both sides (so a Windows name
// in the list also matches the program run under a compatibility layer). A program is
// reported when it appears, and again only after it was gone.
class TDMKernelMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 2000;
    static constexpr double kSpeedRatio = 1.2;
    static constexpr qint64 kMinJudgedSpanMs = 1000;
    static constexpr int kSuspectTicksToReport = 3;

    // Where the monitor reads the clocks and the running programs; tests hand in their own.
    struct Sources {
        std::function<qint64()> monotonicMs;
        std::function<qint64()> wallMs;
        std::function<QStringList()> runningPrograms;
        static Sources System();
    };

    explicit TDMKernelMonitor(Sources sources = Sources::System(), QObject *parent = nullptr);

    // Well-known speed and memory-editing tools.
    static QStringList DefaultForeignPrograms();
    void setForeignPrograms(const QStringList &names);

    // Switches the checks on (from fresh clock readings) or off.
    void SetSpeedCheck(bool on);
    bool SpeedCheck() const { return TimerExec.isActive(); }

    // One round of both checks; the timer calls it.
    void TimerExecTimer();

    QTimer TimerExec;

Q_SIGNALS:
    // detail: the program's name for keProgram, the two clocks' advance for keSpeed.
    void OnKernelEvent(zel::TKernelEvent event, const QString &detail);

private:
    void checkSpeed();
    void checkPrograms();

    Sources m_sources;
    QSet<QString> m_foreign;
    QSet<QString> m_reported;
    bool m_haveBase = false;
    qint64 m_baseMonotonic = 0;
    qint64 m_baseWall = 0;
    int m_suspectTicks = 0;
    bool m_speedReported = false;
};

} // namespace zel
