/*
 * Checkable button drawn as a rounded track with a sliding thumb, followed by the caption for the
 * current state. Skin properties reach the setters through applySkinProperty, which looks names up
 * in small tables of member pointers; every setter stores its value and schedules a repaint.
 * switchRect and thumbRect derive the geometry from the stored sizes and the checked state, and
 * paintEvent and sizeHint use those same sizes.
 */
#include "shell/ui/controls/TuSwitch.h"

#include "shell/ui/SkinValues.h"
#include "shell/ui/controls/SkinFonts.h"

#include <QPainter>

#include <array>

namespace zel {

TuSwitch::TuSwitch(QWidget *parent)
    : QAbstractButton(parent), m_captionOn(QStringLiteral("窗口化")), m_captionOff(QStringLiteral("界面化"))
{
    setCheckable(true);
    // A new switch starts checked, so it shows the on caption with its thumb at the right.
    setChecked(true);
    setFont(SkinFont(QStringLiteral("Tahoma"), 12));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    colours.setColor(QPalette::ButtonText, Qt::white);
    setPalette(colours);
    // Toggling changes only isChecked, which thumbRect and stateCaption read, so a repaint is
    // needed; qOverload picks the no-argument update slot.
    connect(this, &QAbstractButton::toggled, this, qOverload<>(&QWidget::update));
}

SkinOutcome TuSwitch::applySkinProperty(TuSwitch *toggle, const SkinProperty &property)
{
    using SetCaption = void (TuSwitch::*)(const QString &);
    using SetSize = void (TuSwitch::*)(int);
    using SetColour = void (TuSwitch::*)(const QColor &);
    // Each table pairs a skin name with the setter it feeds. The loops below try the entries in
    // order, and the first match returns.
    static constexpr std::array<std::pair<const char *, SetCaption>, 2> captions = {{
        {"StateCaptions.CaptionOn", &TuSwitch::setCaptionOn},
        {"StateCaptions.CaptionOff", &TuSwitch::setCaptionOff},
    }};
    static constexpr std::array<std::pair<const char *, SetSize>, 3> sizes = {{
        {"SwitchWidth", &TuSwitch::setSwitchWidth},
        {"SwitchHeight", &TuSwitch::setSwitchHeight},
        {"ThumbWidth", &TuSwitch::setThumbWidth},
    }};
    static constexpr std::array<std::pair<const char *, SetColour>, 2> colours = {{
        {"ThumbColor", &TuSwitch::setThumbColor},
        {"FrameColor", &TuSwitch::setFrameColor},
    }};
    if (property.is("Color"))
        return ApplyBackground(property, [toggle](const QColor &colour) { toggle->setColor(colour); });
    if (property.is("State")) {
        const std::optional<QString> ident = property.ident();
        // Only the identifiers tssOn and tssOff are accepted; a missing identifier or any other
        // word reports BadValue and leaves the state as it was.
        if (!ident || (*ident != QLatin1StringView("tssOn") && *ident != QLatin1StringView("tssOff")))
            return SkinOutcome::BadValue;
        toggle->setState(*ident == QLatin1StringView("tssOn") ? tssOn : tssOff);
        return SkinOutcome::Applied;
    }
    for (const auto &[name, set] : captions) {
        if (property.is(name))
            return ApplyValue(property.text(), [&](const QString &caption) { (toggle->*set)(caption); });
    }
    for (const auto &[name, set] : sizes) {
        if (property.is(name)) {
            // The number passes through property.clamp with the bounds 0 and kMaxSkinExtent before
            // the setter, which also raises anything negative to 0.
            return ApplyValue(property.number(),
                              [&](qint64 size) { (toggle->*set)(property.clamp(size, 0, kMaxSkinExtent)); });
        }
    }
    for (const auto &[name, set] : colours) {
        if (property.is(name))
            return ApplyValue(property.color(), [&](const QColor &colour) { (toggle->*set)(colour); });
    }
    return SkinOutcome::Unknown;
}

void TuSwitch::setCaptionOn(const QString &caption)
{
    m_captionOn = caption;
    update();
}

void TuSwitch::setCaptionOff(const QString &caption)
{
    m_captionOff = caption;
    update();
}

void TuSwitch::setSwitchWidth(int width)
{
    m_switchWidth = qMax(0, width);
    update();
}

void TuSwitch::setSwitchHeight(int height)
{
    m_switchHeight = qMax(0, height);
    update();
}

void TuSwitch::setThumbWidth(int width)
{
    m_thumbWidth = qMax(0, width);
    update();
}

void TuSwitch::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void TuSwitch::setFrameColor(const QColor &color)
{
    m_frameColor = color;
    update();
}

void TuSwitch::setThumbColor(const QColor &color)
{
    m_thumbColor = color;
    update();
}

QRect TuSwitch::switchRect() const
{
    // The track sits at the left edge, centred vertically: a 30-pixel-high widget with a 20-pixel
    // track puts it at y = 5.
    return QRect(0, (height() - m_switchHeight) / 2, m_switchWidth, m_switchHeight);
}

QRect TuSwitch::thumbRect() const
{
    // The thumb sits 3 pixels inside the track on every side. The default 50x20 track leaves
    // 44x14, starting at x = 3.
    const QRect track = switchRect().adjusted(3, 3, -3, -3);
    // Limiting the thumb to the track width keeps it inside the track even when ThumbWidth is
    // larger.
    const int width = qMin(m_thumbWidth, track.width());
    QRect thumb(track.topLeft(), QSize(width, track.height()));
    // Checked aligns the thumb's right edge with the track's: with the defaults, the 15-wide thumb
    // spans x 32 to 46.
    if (isChecked())
        thumb.moveRight(track.right());
    return thumb;
}

QSize TuSwitch::sizeHint() const
{
    // Measuring the wider caption keeps the hint from changing when the state flips.
    const int captionWidth =
        qMax(fontMetrics().horizontalAdvance(m_captionOn), fontMetrics().horizontalAdvance(m_captionOff));
    // The 6 is the gap between track and caption that paintEvent also leaves.
    return QSize(m_switchWidth + 6 + captionWidth, qMax(m_switchHeight, fontMetrics().height()));
}

void TuSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel frame on pixel centres, so antialiasing keeps it
    // sharp.
    const QRectF track = QRectF(switchRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height turns the ends into semicircles.
    const qreal radius = track.height() / 2;
    painter.setPen(QPen(m_frameColor, 1));
    painter.setBrush(m_color);
    painter.drawRoundedRect(track, radius, radius);
    painter.setPen(Qt::NoPen);
    // A disabled switch draws a lighter thumb instead of taking a disabled palette colour.
    painter.setBrush(isEnabled() ? m_thumbColor : m_thumbColor.lighter(180));
    const QRectF thumb = thumbRect();
    painter.drawRoundedRect(thumb, thumb.height() / 2, thumb.height() / 2);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect caption(m_switchWidth + 6, 0, qMax(0, width() - m_switchWidth - 6), height());
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, stateCaption());
}

} // namespace zel
