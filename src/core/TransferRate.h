#pragma once

#include <QString>

#include <deque>
#include <optional>
#include <utility>

namespace zel {

// The speed of a transfer over its last few seconds, and the time its rest takes at that speed.
// Over a window of several seconds one slow or quick block hardly moves the figures, so they do
// not jump about while the player watches.
class TransferRate {
public:
    static constexpr qint64 kWindowMs = 5000;
    // Less than this much history says nothing yet.
    static constexpr qint64 kFirstFigureMs = 1000;

    // The position in the file at nowMs (milliseconds on a clock that never goes back). A position
    // below the last one is another file or a restart: the history starts again there.
    void add(qint64 position, qint64 nowMs);
    void reset()
    {
        m_samples.clear();
        m_shownAt = -1;
    }
    // For a display: adds the position and returns the figures to show (text) when they are due,
    // at most twice a second; nullopt in between.
    std::optional<QString> refresh(qint64 position, qint64 total, qint64 nowMs);
    static constexpr qint64 kRefreshMs = 500;

    // Bytes per second over the window, or -1 while the history is too short to tell.
    double bytesPerSecond() const;
    // Whole seconds until total is reached at the current speed, rounded up; -1 when the speed or
    // the total is unknown or nothing moves.
    qint64 secondsLeft(qint64 total) const;
    // "1.5 MB/s，剩余 01:05" (the time left only with a known total); empty while unknown.
    QString text(qint64 total) const;

    // "512 B/s", "12.0 KB/s", "1.5 MB/s" in units of 1024.
    static QString speedText(double bytesPerSecond);
    // "00:05", "59:59", "1:00:00".
    static QString durationText(qint64 seconds);

private:
    std::deque<std::pair<qint64, qint64>> m_samples; // (time, position), oldest first
    qint64 m_shownAt = -1;
};

} // namespace zel
