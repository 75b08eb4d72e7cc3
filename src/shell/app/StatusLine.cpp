#include "shell/app/StatusLine.h"

#include "core/Log.h"
#include "shell/ui/controls/TuLable.h"
#include "shell/ui/controls/TuProgressBar.h"

#include <limits>

namespace zel {

namespace {

// A bar holds ints; totals past that range are shown in per-mille so a 3 GB file still moves.
struct BarRange {
    int maximum;
    int position;
};

BarRange scaled(qint64 total, qint64 position)
{
    total = std::max<qint64>(total, 0);
    position = std::clamp<qint64>(position, 0, total);
    if (total <= std::numeric_limits<int>::max())
        return {int(total), int(position)};
    return {1000, int(position * 1000 / total)};
}

} // namespace

void StatusLine::setControls(const SkinControls &controls)
{
    m_labels = Guarded(controls.all<TuInfLable>());
    m_fileBars = Guarded(controls.all<TuCurProgressBar>());
    m_allBars = Guarded(controls.all<TuAllProgressBar>());
}

template <typename T, typename F> void StatusLine::each(const QList<QPointer<T>> &controls, F &&f)
{
    for (const QPointer<T> &control : controls)
        if (control)
            f(control.data());
}

QColor StatusLine::colourOf(TMessageType type)
{
    switch (type) {
    case mtError:
        return QColor(0xFF, 0x00, 0x00);
    case mtWaringin:
        return QColor(0xFF, 0xFF, 0x00);
    case mtNormal:
        break;
    }
    return QColor(0x00, 0xFF, 0x00);
}

void StatusLine::Print(TMessageType type, const QString &message)
{
    WriteLog(QStringLiteral("Print %1").arg(message));
    const QColor colour = colourOf(type);
    each(m_labels, [&](TuInfLable *label) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
        label->setText(message);
    });
}

void StatusLine::OnFileBegin()
{
    each(m_fileBars, [](TuCurProgressBar *bar) {
        bar->setRange(0, 100);
        bar->setValue(0);
    });
}

void StatusLine::OnProgress(qint64 total, qint64 position)
{
    const BarRange range = scaled(total, position);
    each(m_fileBars, [&](TuCurProgressBar *bar) {
        bar->setRange(0, range.maximum);
        bar->setValue(range.position);
    });
}

void StatusLine::OnFileEnd()
{
    each(m_fileBars, [](TuCurProgressBar *bar) { bar->setValue(bar->maximum()); });
    OnEndUpdateItem();
}

void StatusLine::OnBeginUpdateItem(qint64 total)
{
    const BarRange range = scaled(total, 0);
    each(m_fileBars, [&](TuCurProgressBar *bar) { bar->setRange(0, range.maximum); });
}

void StatusLine::OnEndUpdateItem()
{
    // A fresh bar reports minimum - 1; a full bar stays full.
    each(m_allBars, [](TuAllProgressBar *bar) {
        bar->setValue(std::min(std::max(bar->value(), bar->minimum()) + 1, bar->maximum()));
    });
}

void StatusLine::ResetAllProgress(qint64 maximum)
{
    each(m_allBars, [&](TuAllProgressBar *bar) {
        bar->setRange(0, int(std::min<qint64>(maximum, std::numeric_limits<int>::max())));
        bar->setValue(0);
    });
}

} // namespace zel
