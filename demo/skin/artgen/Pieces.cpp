/*
 * Paints each piece of the skin in logical units: the window background, the title plate, panels,
 * the login panel's input slots, and the start, plain and glyph buttons in each State. Pieces that
 * need device-pixel effects also take the device image and scale, matching Render's callback. They
 * go through SoftShadow, Blur, Clouds or the grain overlay, which paint at device size with the
 * transform reset. Private helpers for hairlines, diamonds, corner brackets, ridges and the keep
 * are shared across pieces. Every random texture uses a fixed seed, so each build produces the
 * same pictures.
 */
#include "Pieces.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace artgen {

namespace {

// Light, mid and deep gold, reused by the hairlines, diamonds, brackets and the crest.
const QColor kGoldLight(0xF3, 0xD4, 0x8A);
const QColor kGold(0xD4, 0xA4, 0x43);
const QColor kGoldDeep(0x8A, 0x64, 0x20);

// Takes the colour by value, so the caller's copy keeps its alpha.
QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// A hairline that fades in and out along its length.
void fadingLine(QPainter &painter, QPointF from, QPointF to, const QColor &color, qreal width = 1)
{
    // Fully transparent at both ends and full colour from a quarter to three quarters of the way;
    // the flat cap keeps the pen from running past the end points.
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, withAlpha(color, 0));
    gradient.setColorAt(0.25, color);
    gradient.setColorAt(0.75, color);
    gradient.setColorAt(1, withAlpha(color, 0));
    painter.setPen(QPen(QBrush(gradient), width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(from, to);
}

// A square turned 45 degrees: half is the distance from the centre to each of its four points.
void diamond(QPainter &painter, QPointF centre, qreal half, const QBrush &brush)
{
    QPainterPath path;
    path.moveTo(centre.x(), centre.y() - half);
    path.lineTo(centre.x() + half, centre.y());
    path.lineTo(centre.x(), centre.y() + half);
    path.lineTo(centre.x() - half, centre.y());
    path.closeSubpath();
    painter.fillPath(path, brush);
}

// Gold L-brackets just inside each corner of rect.
void cornerBrackets(QPainter &painter, const QRectF &rect, qreal inset, qreal arm, const QColor &color)
{
    painter.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    const QRectF r = rect.adjusted(inset, inset, -inset, -inset);
    // dx and dy point from each corner toward the inside, so both arms run inward along the edges
    // and the small diamond sits 4 units in on the diagonal.
    const struct {
        QPointF corner;
        qreal dx, dy;
    } corners[] = {
        {r.topLeft(), 1, 1}, {r.topRight(), -1, 1}, {r.bottomLeft(), 1, -1}, {r.bottomRight(), -1, -1}};
    for (const auto &c : corners) {
        QPolygonF arms;
        arms << c.corner + QPointF(0, c.dy * arm) << c.corner << c.corner + QPointF(c.dx * arm, 0);
        painter.drawPolyline(arms);
        diamond(painter, c.corner + QPointF(c.dx * 4, c.dy * 4), 1.6, color);
    }
}

// Dark fill with a fine grain, so large flat areas do not band.
void grainOverlay(QPainter &painter, const QImage &device, quint32 seed, qreal opacity)
{
    // The grain is laid on opaque mid grey: under Overlay, 50% grey leaves the picture almost
    // unchanged, so only the noise lightens or darkens it. It is built at device size and drawn
    // with the transform reset, one grain per device pixel.
    QImage grain(device.size(), QImage::Format_ARGB32_Premultiplied);
    grain.fill(QColor(128, 128, 128));
    Grain(grain, seed, 18);
    painter.save();
    painter.resetTransform();
    painter.setOpacity(opacity);
    painter.setCompositionMode(QPainter::CompositionMode_Overlay);
    painter.drawImage(0, 0, grain);
    painter.restore();
}

void ridge(QPainter &painter, const QRectF &band, quint32 seed, int peaks, qreal lift, const QColor &color)
{
    QRandomGenerator random(seed);
    QPainterPath path;
    path.moveTo(band.left(), band.bottom());
    // mean is the average gap, so a 660-unit band with 22 peaks gives 30. Each loop goes 0.5 to
    // 1.5 gaps to a peak standing 30% to 100% of lift above the bottom, then 0.3 to 0.9 gaps to a
    // saddle no higher than 30% of lift.
    const qreal mean = band.width() / peaks;
    qreal x = band.left();
    QPointF last(x, band.bottom() - lift * 0.3);
    path.lineTo(last);
    while (x < band.right()) {
        x += mean * (0.5 + random.generateDouble());
        // Points are clamped to the band's right edge, so the last peak or saddle cannot overshoot
        // it before the loop ends.
        const QPointF peak(std::min(x, band.right()),
                           band.bottom() - lift * (0.3 + 0.7 * random.generateDouble()));
        x += mean * (0.3 + 0.6 * random.generateDouble());
        const QPointF saddle(std::min(x, band.right()), band.bottom() - lift * 0.3 * random.generateDouble());
        // Slopes bow a little, so the range reads as rock rather than a saw blade.
        path.quadTo(QPointF((last.x() + peak.x()) / 2, peak.y() + (last.y() - peak.y()) * 0.35), peak);
        path.quadTo(QPointF((peak.x() + saddle.x()) / 2, peak.y() + (saddle.y() - peak.y()) * 0.6), saddle);
        last = saddle;
    }
    // Drops to the bottom-right corner and closes along the bottom, so the fill covers everything
    // beneath the skyline.
    path.lineTo(band.right(), band.bottom());
    path.closeSubpath();
    painter.fillPath(path, color);
}

// A small keep with towers and battlements standing on the horizon at x.
void keep(QPainter &painter, qreal x, qreal ground, const QColor &color)
{
    QPainterPath path;
    auto tower = [&](qreal left, qreal width, qreal height) {
        path.addRect(left, ground - height, width, height);
        // Merlons are 2.2 wide and 3 tall, placed every 4 units while one still fits, so a 14-wide
        // tower gets them at 0, 4, 8 and 12.
        for (qreal b = left; b + 2 <= left + width; b += 4)
            path.addRect(b, ground - height - 3, 2.2, 3);
    };
    tower(x, 14, 26);
    tower(x + 12, 30, 16);
    tower(x + 40, 12, 34);
    tower(x + 50, 26, 20);
    path.addRect(x + 44.5, ground - 44, 3, 10); // spire
    // The towers and merlons overlap, and a QPainterPath fills with the odd-even rule by default,
    // so unmerged overlaps would come out as holes; simplified() merges everything into one
    // outline first.
    painter.fillPath(path.simplified(), color);
}

void panelBody(QPainter &painter, const QRectF &body, qreal radius)
{
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, QColor(14, 19, 31, 222));
    fill.setColorAt(1, QColor(8, 11, 18, 236));
    painter.fillPath(RoundedRect(body, radius), fill);
    QLinearGradient rim(body.topLeft(), body.bottomLeft());
    rim.setColorAt(0, QColor(226, 182, 100, 210));
    rim.setColorAt(1, QColor(120, 88, 42, 150));
    painter.setPen(QPen(QBrush(rim), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(RoundedRect(body, radius));
    painter.setPen(QPen(QColor(0, 0, 0, 150), 1));
    // The inner dark line sits 1 unit in with the radius reduced by 1, which keeps it concentric
    // with the gold rim.
    painter.drawPath(RoundedRect(body.adjusted(1, 1, -1, -1), radius - 1));
}

} // namespace

void PaintBackground(QPainter &painter, QImage &device, int scale, QSize size)
{
    const qreal ring = 16;
    // The 16-unit ring outside the card leaves room for its shadow, offset 3 down and blurred 12
    // units. The shadow is painted first so the card covers its centre.
    const QRectF card(ring, ring, size.width() - 2 * ring, size.height() - 2 * ring);
    const QPainterPath cardPath = RoundedRect(card, 14);
    SoftShadow(painter, device, scale, cardPath, {0, 3}, 12, QColor(0, 0, 0, 210));

    QLinearGradient body(card.topLeft(), card.bottomLeft());
    body.setColorAt(0, QColor(0x1D, 0x26, 0x3B));
    body.setColorAt(0.14, QColor(0x16, 0x1E, 0x30));
    body.setColorAt(0.6, QColor(0x0F, 0x15, 0x22));
    body.setColorAt(1, QColor(0x0A, 0x0D, 0x15));
    painter.fillPath(cardPath, body);

    painter.save();
    // Everything up to the matching restore is clipped to the card: the glows, stone, header,
    // shafts, vignette and grain.
    painter.setClipPath(cardPath);
    QRadialGradient warm(QPointF(150, 30), 420);
    warm.setColorAt(0, QColor(220, 146, 62, 96));
    warm.setColorAt(0.45, QColor(150, 84, 36, 30));
    warm.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(card, warm);
    QRadialGradient cool(QPointF(card.right() - 120, card.bottom() - 60), 480);
    cool.setColorAt(0, QColor(60, 96, 170, 48));
    cool.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(card, cool);

    // Stone: two octaves of clouds laid over the gradient.
    for (const auto &[cells, seed, opacity] : {std::tuple{9, 11u, 0.30}, std::tuple{46, 23u, 0.16}}) {
        painter.save();
        painter.resetTransform();
        painter.setOpacity(opacity);
        painter.setCompositionMode(QPainter::CompositionMode_Overlay);
        painter.drawImage(0, 0, Clouds(device.size(), cells, seed));
        painter.restore();
    }

    // Header band: a darker strip with a far horizon of ridges and a keep.
    const QRectF header(card.left(), card.top(), card.width(), 68);
    QLinearGradient band(header.topLeft(), header.bottomLeft());
    band.setColorAt(0, QColor(0, 0, 0, 70));
    band.setColorAt(1, QColor(0, 0, 0, 20));
    painter.fillRect(header, band);
    // A pale moon above the far range.
    const QPointF moon(566, card.top() + 24);
    QRadialGradient halo(moon, 46);
    halo.setColorAt(0, QColor(255, 236, 190, 70));
    halo.setColorAt(1, QColor(255, 236, 190, 0));
    painter.fillRect(QRectF(moon.x() - 46, moon.y() - 46, 92, 92), halo);
    // The crescent is the moon's disc minus a slightly smaller disc shifted up and to the right.
    QPainterPath crescent;
    crescent.addEllipse(moon, 9, 9);
    QPainterPath bite;
    bite.addEllipse(moon + QPointF(4, -3), 8, 8);
    painter.fillPath(crescent.subtracted(bite), QColor(255, 232, 180, 190));
    // Draw order gives depth. The pale far range starts 20 units into the header and rises up to
    // 30. The keep stands in front of it. The darker near range, starting 34 units down and at
    // most 16 high, covers the keep's base.
    ridge(painter, header.adjusted(0, 20, 0, 0), 5, 22, 30, QColor(46, 58, 88, 70));
    keep(painter, 476, header.bottom() - 4, QColor(12, 16, 26, 190));
    ridge(painter, header.adjusted(0, 34, 0, 0), 9, 34, 16, QColor(10, 13, 22, 190));
    fadingLine(painter, QPointF(card.left() + 12, header.bottom()),
               QPointF(card.right() - 12, header.bottom()), withAlpha(kGold, 200));
    fadingLine(painter, QPointF(card.left() + 60, header.bottom() + 2.5),
               QPointF(card.right() - 60, header.bottom() + 2.5), withAlpha(kGoldDeep, 120));
    // Two stacked diamonds make a light lozenge with a dark centre where the gold lines cross the
    // middle of the header.
    diamond(painter, QPointF(card.center().x(), header.bottom()), 4, kGoldLight);
    diamond(painter, QPointF(card.center().x(), header.bottom()), 2, QColor(0x2A, 0x1A, 0x06));

    // Light falling from the upper left: faint, soft-edged shafts.
    QImage shafts(device.size(), QImage::Format_ARGB32_Premultiplied);
    shafts.fill(Qt::transparent);
    {
        QPainter p(&shafts);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        // Four slanted quads, each further right, wider and fainter, with start alphas of 20, 17,
        // 14 and 11, fading out 120 units above the card's bottom.
        for (int i = 0; i < 4; ++i) {
            QPainterPath ray;
            const qreal x0 = 60 + i * 95;
            ray.moveTo(x0, card.top());
            ray.lineTo(x0 + 30 + i * 8, card.top());
            ray.lineTo(x0 + 380 + i * 40, card.bottom());
            ray.lineTo(x0 + 290 + i * 30, card.bottom());
            ray.closeSubpath();
            QLinearGradient fade(QPointF(0, card.top()), QPointF(0, card.bottom() - 120));
            fade.setColorAt(0, QColor(255, 214, 150, 20 - 3 * i));
            fade.setColorAt(1, QColor(255, 214, 150, 0));
            p.fillPath(ray, fade);
        }
    }
    // The shafts live in their own device-sized image so that only they are blurred, by 14 logical
    // units scaled to device pixels.
    Blur(shafts, 14 * scale);
    painter.save();
    painter.resetTransform();
    painter.drawImage(0, 0, shafts);
    painter.restore();

    // Clear inside 55% of the radius, darkening to alpha 120 at the gradient's edge, 0.62 of the
    // card width from its centre.
    QRadialGradient vignette(card.center(), card.width() * 0.62);
    vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 0, 120));
    painter.fillRect(card, vignette);
    grainOverlay(painter, device, 31, 0.5);
    // Ends the card clip, so the rim strokes below can run along the card's edge.
    painter.restore();

    QLinearGradient rim(card.topLeft(), card.bottomLeft());
    rim.setColorAt(0, QColor(240, 200, 120, 230));
    rim.setColorAt(0.5, QColor(160, 118, 54, 170));
    rim.setColorAt(1, QColor(96, 70, 32, 190));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(rim), 1.2));
    // A 1.2-wide pen inset by 0.6 stays inside the card edge, and the radius shrinks by the same
    // 0.6, from 14 to 13.4, to stay concentric.
    painter.drawPath(RoundedRect(card.adjusted(0.6, 0.6, -0.6, -0.6), 13.4));
    painter.setPen(QPen(QColor(0, 0, 0, 140), 1));
    painter.drawPath(RoundedRect(card.adjusted(2, 2, -2, -2), 12));
    cornerBrackets(painter, card, 6, 18, withAlpha(kGoldLight, 170));
}

void PaintTitlePlate(QPainter &painter, QSize size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QLinearGradient plate(QPointF(30, 0), QPointF(w, 0));
    plate.setColorAt(0, QColor(140, 92, 34, 120));
    plate.setColorAt(0.55, QColor(80, 52, 20, 60));
    plate.setColorAt(1, QColor(40, 26, 10, 0));
    // The band starts at x 30, the crest's centre, so half of the crest sits left of the plate;
    // its gradient fades out toward the right edge.
    const QRectF band(30, 10, w - 30, h - 20);
    painter.fillRect(band, plate);
    fadingLine(painter, QPointF(20, band.top()), QPointF(w, band.top()), withAlpha(kGold, 170));
    fadingLine(painter, QPointF(20, band.bottom()), QPointF(w, band.bottom()), withAlpha(kGold, 170));

    // Crest: a gold lozenge holding a sword.
    const QPointF c(30, h / 2);
    QLinearGradient gold(QPointF(0, c.y() - 24), QPointF(0, c.y() + 24));
    gold.setColorAt(0, QColor(0xFF, 0xEC, 0xB0));
    gold.setColorAt(0.5, kGold);
    gold.setColorAt(1, kGoldDeep);
    // Four lozenges stacked from largest to smallest: a dark 25 shadow, a gold 23 face, a dark
    // 19.5 line and the 18 blue field, leaving a gold ring 3.5 units wide.
    diamond(painter, c, 25, QColor(0, 0, 0, 120));
    diamond(painter, c, 23, gold);
    diamond(painter, c, 19.5, QColor(0x3A, 0x26, 0x0A));
    QLinearGradient inner(QPointF(0, c.y() - 18), QPointF(0, c.y() + 18));
    inner.setColorAt(0, QColor(0x22, 0x2E, 0x4A));
    inner.setColorAt(1, QColor(0x0C, 0x10, 0x1C));
    diamond(painter, c, 18, inner);
    QPainterPath sword;
    // The blade runs from 14 above the centre to 5 below, followed by a crossguard 14 wide, the
    // grip and a round pommel; simplified() merges the overlapping parts so the odd-even fill
    // leaves no holes.
    sword.moveTo(c.x(), c.y() - 14);
    sword.lineTo(c.x() + 2.2, c.y() - 10);
    sword.lineTo(c.x() + 1.6, c.y() + 5);
    sword.lineTo(c.x() - 1.6, c.y() + 5);
    sword.lineTo(c.x() - 2.2, c.y() - 10);
    sword.closeSubpath();
    sword.addRoundedRect(QRectF(c.x() - 7, c.y() + 5, 14, 2.6), 1.2, 1.2);
    sword.addRect(QRectF(c.x() - 1.2, c.y() + 7.6, 2.4, 5));
    sword.addEllipse(QPointF(c.x(), c.y() + 13.6), 2, 2);
    painter.fillPath(sword.simplified(), gold);
    // A soft warm glow over the upper crest, centred 3 units above its middle.
    QRadialGradient ember(c + QPointF(0, -3), 12);
    ember.setColorAt(0, QColor(255, 170, 80, 90));
    ember.setColorAt(1, QColor(255, 120, 40, 0));
    painter.fillRect(QRectF(c.x() - 14, c.y() - 16, 28, 28), ember);
}

void PaintPanel(QPainter &painter, QSize size, const QString &caption)
{
    // Insetting by half a unit puts 1-unit strokes on pixel centres at scale 1, which keeps the
    // edges sharp.
    const QRectF body(0.5, 0.5, size.width() - 1, size.height() - 1);
    panelBody(painter, body, 8);
    // The header strip, its gold wash, divider line, diamond and caption appear only for a
    // non-empty caption; the brackets below are drawn either way.
    if (!caption.isEmpty()) {
        const qreal strip = 32;
        QLinearGradient header(QPointF(0, 0), QPointF(size.width(), 0));
        header.setColorAt(0, QColor(212, 164, 67, 58));
        header.setColorAt(0.7, QColor(212, 164, 67, 8));
        header.setColorAt(1, QColor(212, 164, 67, 0));
        painter.save();
        // The wash is clipped to the inner rounded rect so it does not spill over the rim or past
        // the corners.
        painter.setClipPath(RoundedRect(body.adjusted(1, 1, -1, -1), 7));
        painter.fillRect(QRectF(0, 0, size.width(), strip), header);
        painter.restore();
        fadingLine(painter, QPointF(4, strip), QPointF(size.width() - 4, strip), withAlpha(kGold, 190));
        diamond(painter, QPointF(17, strip / 2), 4, kGoldLight);
        diamond(painter, QPointF(17, strip / 2), 1.8, QColor(0x3A, 0x26, 0x0A));
        painter.setFont(CaptionFont(15, true));
        // The text starts at x 28, clear of the diamond at 17, and a darker copy one unit lower
        // gives it a shadow.
        const QRectF textRect(28, 0, size.width() - 40, strip);
        RequireGlyphs(painter.font(), caption);
        painter.setPen(QColor(0, 0, 0, 160));
        painter.drawText(textRect.translated(0, 1), Qt::AlignLeft | Qt::AlignVCenter, caption);
        painter.setPen(QColor(0xEE, 0xCB, 0x7E));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, caption);
    }
    cornerBrackets(painter, body, 3, 10, withAlpha(kGoldLight, 200));
}

void PaintLoginPanel(QPainter &painter, QSize size, const QString &caption, const QList<int> &slotTops,
                     int slotHeight)
{
    PaintPanel(painter, size, caption);
    for (const int top : slotTops) {
        // Each slot is widened 2.5 units above and below its row: top 100 with height 30 gives a
        // box from 97.5 to 132.5, set 9.5 units in from both sides.
        const QRectF slot(9.5, top - 2.5, size.width() - 19, slotHeight + 5);
        painter.fillPath(RoundedRect(slot, 3), QColor(0, 0, 0, 140));
        painter.setPen(QPen(QColor(184, 137, 58, 190), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(RoundedRect(slot, 3));
    }
}

void PaintStartButton(QPainter &painter, QImage &device, int scale, QSize size, State state,
                      const QString &caption)
{
    // The 5-unit margin leaves room for the shadow or glow around the body.
    const qreal margin = 5;
    const QRectF body(margin, margin, size.width() - 2 * margin, size.height() - 2 * margin);
    const QPainterPath shape = RoundedRect(body, 10);
    // Hot gets a warm glow with no offset, Down gets none so it reads as pressed flat, and Normal
    // and Disabled get a dark drop shadow 2 units below.
    if (state == State::Hot)
        SoftShadow(painter, device, scale, shape, {0, 0}, 7, QColor(255, 196, 84, 200));
    else if (state != State::Down)
        SoftShadow(painter, device, scale, shape, {0, 2}, 4, QColor(0, 0, 0, 170));

    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    switch (state) {
    case State::Normal:
        // The jump in tone between 0.45 and 0.52 draws a sharp bevel line across the middle; Down
        // instead runs from dark at the top to light at the bottom.
        fill.setColorAt(0, QColor(0xF7, 0xDE, 0x94));
        fill.setColorAt(0.45, QColor(0xE4, 0xB4, 0x4E));
        fill.setColorAt(0.52, QColor(0xD2, 0x9A, 0x32));
        fill.setColorAt(1, QColor(0x98, 0x64, 0x1A));
        break;
    case State::Hot:
        fill.setColorAt(0, QColor(0xFF, 0xF2, 0xBE));
        fill.setColorAt(0.45, QColor(0xF4, 0xCA, 0x64));
        fill.setColorAt(0.52, QColor(0xE6, 0xB0, 0x46));
        fill.setColorAt(1, QColor(0xB4, 0x7C, 0x24));
        break;
    case State::Down:
        fill.setColorAt(0, QColor(0x9C, 0x6A, 0x1E));
        fill.setColorAt(0.5, QColor(0xC4, 0x8E, 0x36));
        fill.setColorAt(1, QColor(0xDC, 0xAC, 0x56));
        break;
    case State::Disabled:
        fill.setColorAt(0, QColor(0x8E, 0x80, 0x64));
        fill.setColorAt(0.5, QColor(0x6C, 0x60, 0x4A));
        fill.setColorAt(1, QColor(0x4A, 0x41, 0x32));
        break;
    }
    painter.fillPath(shape, fill);

    if (state != State::Down) {
        // The gloss covers the top 46% of the body, inset by 3, and is skipped for Down; Disabled
        // gets a weaker one.
        const QRectF glossRect(body.left() + 3, body.top() + 2.5, body.width() - 6, body.height() * 0.46);
        QLinearGradient gloss(glossRect.topLeft(), glossRect.bottomLeft());
        gloss.setColorAt(0, QColor(255, 255, 255, state == State::Disabled ? 50 : 105));
        gloss.setColorAt(1, QColor(255, 255, 255, 8));
        painter.fillPath(RoundedRect(glossRect, 8), gloss);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(state == State::Disabled ? QColor(0x33, 0x2C, 0x20) : QColor(0x4A, 0x2E, 0x08), 1.5));
    painter.drawPath(shape);
    painter.setPen(QPen(state == State::Down ? QColor(0, 0, 0, 70) : QColor(255, 248, 220, 150), 1));
    painter.drawPath(RoundedRect(body.adjusted(2, 2, -2, -2), 8.5));

    const QPointF shift = state == State::Down ? QPointF(0, 1) : QPointF();
    const QFont font = CaptionFont(30, true);
    painter.setFont(font);
    const qreal spacing = 8;
    QFont spaced = font;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    // Letter spacing also trails the last glyph, so one spacing is subtracted to get the visible
    // width.
    const qreal textWidth = QFontMetricsF(spaced).horizontalAdvance(caption) - spacing;
    const QColor ink = state == State::Disabled ? QColor(0x30, 0x29, 0x1C) : QColor(0x3A, 0x22, 0x04);
    const QColor ornament = withAlpha(ink, 190);
    const qreal cy = body.center().y() + shift.y();
    for (const qreal side : {-1.0, 1.0}) {
        // The ornaments sit 20 units beyond each end of the text: text 120 wide puts the diamonds
        // at the centre ±80, with tapering lines from ±87 to ±126.
        const qreal x = body.center().x() + side * (textWidth / 2 + 20);
        diamond(painter, QPointF(x, cy), 5, ornament);
        diamond(painter, QPointF(x, cy), 2, state == State::Disabled ? QColor(0xA8, 0x9A, 0x7C) : kGoldLight);
        QLinearGradient taper(QPointF(x, cy), QPointF(x + side * 46, cy));
        taper.setColorAt(0, ornament);
        taper.setColorAt(1, withAlpha(ink, 0));
        painter.setPen(QPen(QBrush(taper), 1.4, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(x + side * 7, cy), QPointF(x + side * 46, cy));
    }
    const QColor emboss = state == State::Disabled ? QColor(220, 200, 160, 80) : QColor(255, 244, 200, 170);
    // EmbossedText draws with the painter's current font, which is why the 30-pixel caption font
    // was set first; the spacing it adds matches the 8 measured above.
    EmbossedText(painter, body.translated(shift), caption, ink, emboss, spacing);
}

void PaintPlainButton(QPainter &painter, QSize size, State state, const QString &caption)
{
    const QRectF body(0.5, 0.5, size.width() - 1, size.height() - 1);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    QColor rim, ink;
    switch (state) {
    case State::Normal:
        fill.setColorAt(0, QColor(0x2C, 0x32, 0x44));
        fill.setColorAt(1, QColor(0x17, 0x1B, 0x26));
        rim = QColor(0xB8, 0x89, 0x3A);
        ink = QColor(0xE8, 0xC6, 0x78);
        break;
    case State::Hot:
        fill.setColorAt(0, QColor(0x4A, 0x42, 0x38));
        fill.setColorAt(1, QColor(0x26, 0x22, 0x20));
        rim = QColor(0xF2, 0xC8, 0x6A);
        ink = QColor(0xFF, 0xE6, 0xA8);
        break;
    case State::Down:
        fill.setColorAt(0, QColor(0x12, 0x15, 0x1E));
        fill.setColorAt(1, QColor(0x20, 0x24, 0x30));
        rim = QColor(0x9C, 0x70, 0x28);
        ink = QColor(0xD6, 0xB0, 0x62);
        break;
    case State::Disabled:
        fill.setColorAt(0, QColor(0x24, 0x26, 0x2C));
        fill.setColorAt(1, QColor(0x1A, 0x1C, 0x21));
        rim = QColor(0x4B, 0x4E, 0x55);
        ink = QColor(0x6C, 0x6F, 0x76);
        break;
    }
    const QPainterPath shape = RoundedRect(body, 5);
    painter.fillPath(shape, fill);
    if (state == State::Normal || state == State::Hot) {
        painter.setPen(QPen(QColor(255, 226, 160, state == State::Hot ? 60 : 30), 1));
        painter.drawLine(QPointF(body.left() + 4, body.top() + 1.5),
                         QPointF(body.right() - 4, body.top() + 1.5));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(rim, 1));
    painter.drawPath(shape);
    // Uses 15-pixel captions for buttons at least 32 high and 13 otherwise, bold except when
    // disabled.
    painter.setFont(CaptionFont(size.height() >= 32 ? 15 : 13, state != State::Disabled));
    const QRectF text = state == State::Down ? body.translated(0, 1) : body;
    EmbossedText(painter, text, caption, ink, QColor(0, 0, 0, 150), 1);
}

void PaintGlyphButton(QPainter &painter, QSize size, State state, Glyph glyph)
{
    const QRectF body(0.5, 0.5, size.width() - 1, size.height() - 1);
    const QPainterPath shape = RoundedRect(body, 6);
    // Only the close glyph uses the red hot and pressed colours; Normal keeps the defaults above,
    // and Disabled dims only the rim and ink.
    const bool danger = glyph == Glyph::Close;
    QColor fill(255, 255, 255, 10), rim(212, 164, 67, 110), ink(0xDC, 0xB8, 0x6C);
    switch (state) {
    case State::Normal:
        break;
    case State::Hot:
        fill = danger ? QColor(0xB4, 0x3A, 0x2C, 230) : QColor(212, 164, 67, 64);
        rim = danger ? QColor(0xF0, 0x78, 0x58) : QColor(0xF2, 0xC8, 0x6A);
        ink = danger ? QColor(0xFF, 0xF4, 0xE8) : QColor(0xFF, 0xE8, 0xB0);
        break;
    case State::Down:
        fill = danger ? QColor(0x7C, 0x24, 0x1C, 240) : QColor(0, 0, 0, 110);
        rim = danger ? QColor(0xC0, 0x50, 0x3C) : QColor(0xA0, 0x74, 0x2C);
        ink = danger ? QColor(0xF0, 0xD8, 0xCC) : QColor(0xC8, 0xA0, 0x58);
        break;
    case State::Disabled:
        rim = QColor(110, 110, 116, 90);
        ink = QColor(0x6A, 0x6C, 0x72);
        break;
    }
    painter.fillPath(shape, fill);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(rim, 1));
    painter.drawPath(shape);

    const QPointF c = body.center() + (state == State::Down ? QPointF(0, 1) : QPointF());
    // Glyph coordinates are laid out for a 30-unit button and scaled by s: a 24×24 button gives s
    // 0.8, so the close arms reach 4.4 from the centre.
    const qreal s = std::min(size.width(), size.height()) / 30.0;
    painter.setPen(QPen(ink, 2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (glyph) {
    case Glyph::Close:
        painter.drawLine(c + QPointF(-5.5, -5.5) * s, c + QPointF(5.5, 5.5) * s);
        painter.drawLine(c + QPointF(5.5, -5.5) * s, c + QPointF(-5.5, 5.5) * s);
        break;
    case Glyph::Minimise:
        painter.drawLine(c + QPointF(-6, 3.5) * s, c + QPointF(6, 3.5) * s);
        break;
    case Glyph::Chevron: {
        QPolygonF v;
        v << c + QPointF(-4.5, -2) * s << c + QPointF(0, 2.5) * s << c + QPointF(4.5, -2) * s;
        painter.drawPolyline(v);
        break;
    }
    case Glyph::Gear: {
        QPainterPath gear;
        const int teeth = 8;
        // Sixteen steps of pi/8 round the centre alternate tooth tips at radius 8.2 and roots at
        // 6.2. Each step emits two points 0.42 of a step either side of its angle, which gives the
        // teeth and gaps flat ends.
        for (int i = 0; i < teeth * 2; ++i) {
            const qreal angle = std::numbers::pi * i / teeth;
            const qreal r = (i % 2 == 0 ? 8.2 : 6.2) * s;
            const qreal half = std::numbers::pi / teeth * 0.42;
            const QPointF a = c + QPointF(std::cos(angle - half), std::sin(angle - half)) * r;
            const QPointF b = c + QPointF(std::cos(angle + half), std::sin(angle + half)) * r;
            if (i == 0)
                gear.moveTo(a);
            else
                gear.lineTo(a);
            gear.lineTo(b);
        }
        gear.closeSubpath();
        // Under the odd-even rule the centre circle becomes a hole; the gear is filled with the
        // ink and no pen.
        gear.addEllipse(c, 2.8 * s, 2.8 * s);
        gear.setFillRule(Qt::OddEvenFill);
        painter.setPen(Qt::NoPen);
        painter.fillPath(gear, ink);
        break;
    }
    }
}

} // namespace artgen
