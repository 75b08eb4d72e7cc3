/*
 * Implements one token bucket under one mutex. Take refills the bucket at the limit's rate for the
 * milliseconds since the last call, caps it at capacity, and grants what it holds.
 */
#include "update/TransferBudget.h"

#include <QElapsedTimer>

#include <algorithm>

namespace zel {

namespace {
qint64 steadyMs()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}
} // namespace

TransferBudget::TransferBudget(Clock clock) : m_clock(clock ? std::move(clock) : Clock(steadyMs)) {}

TransferBudget &TransferBudget::Shared()
{
    static TransferBudget budget;
    return budget;
}

void TransferBudget::SetLimit(qint64 bytesPerSecond)
{
    const QMutexLocker lock(&m_lock);
    m_limit = std::max<qint64>(0, bytesPerSecond);
    // A new limit starts empty with no last time, so the first Take after it only records the time
    // and grants 0.
    m_tokens = 0;
    m_last = -1;
}

qint64 TransferBudget::Limit() const
{
    const QMutexLocker lock(&m_lock);
    return m_limit;
}

qint64 TransferBudget::capacity() const
{
    // An eighth of a second's worth, but never below 1024 bytes: a limit of 4000 B/s gives 1024,
    // and 80000 B/s gives 10000.
    return std::max<qint64>(m_limit / 8, 1024);
}

qint64 TransferBudget::ReadAhead() const
{
    const QMutexLocker lock(&m_lock);
    return m_limit == 0 ? 0 : std::max<qint64>(m_limit / 4, 16 << 10);
}

void TransferBudget::refill(qint64 now)
{
    // A clock that stands still or goes back adds nothing, and m_last keeps the larger time.
    if (m_last >= 0 && now > m_last)
        m_tokens =
            std::min<double>(double(capacity()), m_tokens + double(m_limit) * double(now - m_last) / 1000.0);
    m_last = std::max(m_last, now);
}

qint64 TransferBudget::Take(qint64 wanted)
{
    const QMutexLocker lock(&m_lock);
    if (m_limit == 0 || wanted <= 0)
        return std::max<qint64>(wanted, 0);
    refill(m_clock());
    // Tokens are fractional; the grant is rounded down and the remainder stays for the next call.
    const qint64 granted = std::min(wanted, qint64(m_tokens));
    m_tokens -= double(granted);
    return granted;
}

} // namespace zel
