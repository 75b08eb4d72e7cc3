/*
 * Progress bar that paints its own flat background and gradient fill instead of the style's look,
 * with its colour, transparency and range set from skin properties. applySkinProperty sends the
 * three integer properties through one member-function pointer. The setters repaint at once
 * because paintEvent reads the stored colour and flag.
 */
#include "shell/ui/controls/TuProgressBar.h"

#include "shell/ui/SkinValues.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace zel {

TuProgressBar::TuProgressBar(QWidget *parent) : QProgressBar(parent)
{
    setTextVisible(false);
}

SkinOutcome TuProgressBar::applySkinProperty(TuProgressBar *bar, const SkinProperty &property)
{
    if (property.is("BackgroundColor"))
        return ApplyValue(property.color(), [bar](const QColor &color) { bar->setBackgroundColor(color); });
    if (property.is("Transparent"))
        return ApplyValue(property.flag(), [bar](bool on) { bar->setTransparent(on); });
    // Min, Max and Position differ only in which QProgressBar setter takes the number, so the
    // branch picks a pointer and all three share one conversion.
    void (QProgressBar::*set)(int) = nullptr;
    if (property.is("Min"))
        set = &QProgressBar::setMinimum;
    else if (property.is("Max"))
        set = &QProgressBar::setMaximum;
    else if (property.is("Position"))
        set = &QProgressBar::setValue;
    else
        return SkinOutcome::Unknown;
    // Skin numbers are 64-bit, and clamping to 0..INT_MAX keeps the cast in range: -5 becomes 0
    // and 5000000000 becomes 2147483647.
    return ApplyValue(property.number(), [&](qint64 value) {
        (bar->*set)(int(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max())));
    });
}

void TuProgressBar::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void TuProgressBar::setTransparent(bool on)
{
    m_transparent = on;
    update();
}

void TuProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_transparent)
        painter.fillRect(rect(), m_background);
    // Working in qint64 means maximum minus minimum cannot overflow int; an empty or inverted
    // range leaves just the background.
    const qint64 span = qint64(maximum()) - minimum();
    if (span <= 0)
        return;
    const qint64 done = qBound<qint64>(0, qint64(value()) - minimum(), span);
    // The fill width is proportional to progress: a width of 200, a range of 0..50 and a value of
    // 20 give 200*20/50 = 80 pixels.
    const int fill = int(width() * done / span);
    if (fill <= 0)
        return;
    const QRect bar(0, 0, fill, height());
    QLinearGradient gloss(bar.topLeft(), bar.bottomLeft());
    gloss.setColorAt(0.0, QColor(0x9B, 0xE8, 0x7A));
    gloss.setColorAt(0.45, QColor(0x3C, 0xC0, 0x2C));
    gloss.setColorAt(1.0, QColor(0x1E, 0x9A, 0x14));
    // The three stops run from the top edge to the bottom edge of the filled part only, so the
    // gloss does not stretch over the empty part.
    painter.fillRect(bar, gloss);
}

} // namespace zel
