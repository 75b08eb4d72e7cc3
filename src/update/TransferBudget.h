#pragma once

#include <QMutex>
#include <QtGlobal>

#include <functional>

namespace zel {

// The download budget of the whole process: every transfer running at the time, on whatever
// thread, takes its bytes from one bucket that fills at the limit. A limit of 0 lets everything
// through. The bucket holds at most an eighth of a second's worth, so a transfer that waited
// cannot make up for it with a burst.
class TransferBudget {
public:
    // Milliseconds since any fixed point; never goes back.
    using Clock = std::function<qint64()>;

    explicit TransferBudget(Clock clock = {});

    // The one every transfer of the process draws on.
    static TransferBudget &Shared();

    void SetLimit(qint64 bytesPerSecond);
    qint64 Limit() const;

    // How many of wanted bytes may be read now: all of them without a limit, otherwise what the
    // bucket holds, which may be 0.
    qint64 Take(qint64 wanted);

    // How long a transfer that got nothing waits before it asks again.
    static constexpr int kRetryMs = 20;
    // How many bytes a limited transfer lets the network layer keep unread.
    qint64 ReadAhead() const;

private:
    void refill(qint64 now);
    qint64 capacity() const;

    Clock m_clock;
    mutable QMutex m_lock;
    qint64 m_limit = 0;
    double m_tokens = 0;
    qint64 m_last = -1;
};

} // namespace zel
