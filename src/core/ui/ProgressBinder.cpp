/*
 * Scales task progress to thousandths and sets the same range and value on every bar that is still
 * alive.
 */
#include "core/ui/ProgressBinder.h"

#include <QProgressBar>

#include <algorithm>
#include <limits>

namespace zel {

ProgressBinder::ProgressBinder(QObject *parent) : QObject(parent) {}

void ProgressBinder::addBar(QProgressBar *bar)
{
    m_bars.append(bar);
}

void ProgressBinder::show(qint64 position, qint64 total)
{
    int value = 0;
    if (total > 0) {
        position = std::clamp<qint64>(position, 0, total);
        // position * kRange would overflow: such counts (past 9 PB) are taken in thousands first.
        if (total > std::numeric_limits<qint64>::max() / kRange) {
            // Example: a total of 10^16 with position 5·10^15 becomes 10^13 and 5·10^12, and the
            // result is still 500.
            position /= kRange;
            total /= kRange;
        }
        // Example: 250 of 1000 gives 250, and 3 of 7 gives 428, rounding down.
        value = int(position * kRange / total);
    }
    // An unknown total sets the range to 0..0, which QProgressBar shows as busy.
    const int maximum = total > 0 ? kRange : 0;
    for (QProgressBar *bar : std::as_const(m_bars))
        if (bar) {
            bar->setRange(0, maximum);
            bar->setValue(value);
        }
}

void ProgressBinder::fill()
{
    // One of one reaches the full range even on bars that were showing busy.
    show(1, 1);
}

} // namespace zel
