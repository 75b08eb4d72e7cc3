/*
 * Keeps a short history of (time, position) samples and derives speed from the oldest and newest
 * ones. The oldest sample is held at or before the start of the window. refresh adds a sample and
 * limits how often the text is produced; bytesPerSecond, secondsLeft and text all read the same
 * history.
 */
#include "core/TransferRate.h"

#include <cmath>

namespace zel {

void TransferRate::add(qint64 position, qint64 nowMs)
{
    if (!m_samples.empty() && position < m_samples.back().second)
        m_samples.clear();
    // A second sample in the same millisecond only updates the position, so no two samples share a
    // time.
    if (!m_samples.empty() && m_samples.back().first == nowMs) {
        m_samples.back().second = position;
    } else {
        m_samples.emplace_back(nowMs, position);
    }
    // One sample at or before the window's start stays, so the window is always spanned whole.
    while (m_samples.size() > 2 && m_samples[1].first <= nowMs - kWindowMs)
        m_samples.pop_front();
}

std::optional<QString> TransferRate::refresh(qint64 position, qint64 total, qint64 nowMs)
{
    add(position, nowMs);
    // The first call after construction or reset always produces text. m_shownAt moves even when
    // that text is still empty.
    if (m_shownAt >= 0 && nowMs - m_shownAt < kRefreshMs)
        return std::nullopt;
    m_shownAt = nowMs;
    return text(total);
}

double TransferRate::bytesPerSecond() const
{
    if (m_samples.size() < 2)
        return -1;
    const auto &[firstAt, firstPosition] = m_samples.front();
    const auto &[lastAt, lastPosition] = m_samples.back();
    const qint64 span = lastAt - firstAt;
    if (span < kFirstFigureMs)
        return -1;
    // For example, 3,145,728 bytes over 2000 ms give 1,572,864 B/s, shown as "1.5 MB/s".
    return double(lastPosition - firstPosition) * 1000.0 / double(span);
}

qint64 TransferRate::secondsLeft(qint64 total) const
{
    const double rate = bytesPerSecond();
    if (rate <= 0 || total <= 0 || m_samples.empty())
        return -1;
    // A position past the total counts as 0 seconds left.
    const qint64 rest = std::max<qint64>(0, total - m_samples.back().second);
    return qint64(std::ceil(double(rest) / rate));
}

QString TransferRate::text(qint64 total) const
{
    const double rate = bytesPerSecond();
    if (rate < 0)
        return {};
    const qint64 left = secondsLeft(total);
    return left < 0 ? speedText(rate)
                    : QStringLiteral("%1，剩余 %2").arg(speedText(rate), durationText(left));
}

QString TransferRate::speedText(double bytesPerSecond)
{
    if (bytesPerSecond < 1024)
        return QStringLiteral("%1 B/s").arg(qint64(bytesPerSecond));
    if (bytesPerSecond < 1024 * 1024)
        return QStringLiteral("%1 KB/s").arg(bytesPerSecond / 1024, 0, 'f', 1);
    return QStringLiteral("%1 MB/s").arg(bytesPerSecond / (1024 * 1024), 0, 'f', 1);
}

QString TransferRate::durationText(qint64 seconds)
{
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (seconds < 3600)
        return two(seconds / 60) + u':' + two(seconds % 60);
    // From one hour up, hours are not padded: 3600 gives "1:00:00".
    return QString::number(seconds / 3600) + u':' + two(seconds / 60 % 60) + u':' + two(seconds % 60);
}

} // namespace zel
