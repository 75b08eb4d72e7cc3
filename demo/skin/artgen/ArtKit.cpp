/*
 * Drawing helpers for the skin generator. Render makes a transparent premultiplied canvas whose
 * size is the logical size times scale. It passes its painter, already scaled, together with the
 * image and the scale to a callback that draws in logical units. Device-pixel effects such as
 * SoftShadow paint into a second device-sized image, blur it with Blur's three rounds of row and
 * column box passes, and draw it back with the transform reset. Clouds and Grain depend only on
 * their seeds, and caption drawing stops the process through RequireGlyphs when the font lacks a
 * glyph.
 */
#include "ArtKit.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace artgen {

QString StateSuffix(State state)
{
    switch (state) {
    case State::Normal:
        return {};
    case State::Hot:
        return QStringLiteral("_hot");
    case State::Down:
        return QStringLiteral("_down");
    case State::Disabled:
        return QStringLiteral("_disabled");
    }
    return {};
}

QImage Render(QSize logical, int scale, const std::function<void(QPainter &, QImage &, int)> &paint)
{
    QImage image(logical * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    paint(painter, image, scale);
    painter.end();
    return image;
}

namespace {

// One box pass along rows (or columns, through the stride arguments), zero outside.
void boxPass(QRgb *pixels, int count, int lines, qsizetype step, qsizetype lineStep, int radius)
{
    // The line is copied first so every average reads the original values while results are
    // written back in place.
    std::vector<QRgb> line(count);
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        QRgb *base = pixels + l * lineStep;
        for (int i = 0; i < count; ++i)
            line[i] = base[i * step];
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= count)
                return;
            const QRgb p = line[i];
            sum[0] += sign * qAlpha(p);
            sum[1] += sign * qRed(p);
            sum[2] += sign * qGreen(p);
            sum[3] += sign * qBlue(p);
        };
        // Primes the sum with indices -radius to radius-1; each step adds i+radius, writes the
        // average, then drops i-radius. Samples outside the line add nothing, but the divisor
        // stays the full window, so edges fade: with radius 2, pixel 0 averages pixels 0 to 2 over
        // 5.
        for (int i = -radius; i < radius; ++i)
            add(i, 1);
        for (int i = 0; i < count; ++i) {
            add(i + radius, 1);
            base[i * step] = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            add(i - radius, -1);
        }
    }
}

} // namespace

void Blur(QImage &image, int radius)
{
    if (radius < 1)
        return;
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    auto *pixels = reinterpret_cast<QRgb *>(image.bits());
    const qsizetype stride = image.bytesPerLine() / 4;
    // The box radius is half the blur radius, at least 1, so radius 14 gives 15-pixel windows. The
    // stride is counted in 32-bit pixels, so column passes step by it.
    const int box = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(pixels, image.width(), image.height(), 1, stride, box);
        boxPass(pixels, image.height(), image.width(), stride, 1, box);
    }
}

QImage Clouds(QSize size, int cellsAcross, quint32 seed)
{
    QRandomGenerator random(seed);
    const int across = std::max(2, cellsAcross);
    // Rows follow the aspect ratio: 800×600 with 9 cells across gives 9*600/800 = 6 rows down; a
    // zero width counts as 1.
    const int down = std::max(2, across * size.height() / std::max(1, size.width()));
    QImage cells(across, down, QImage::Format_RGB32);
    for (int y = 0; y < down; ++y)
        for (int x = 0; x < across; ++x) {
            const int v = random.bounded(256);
            cells.setPixel(x, y, qRgb(v, v, v));
        }
    // Two smooth steps avoid the blocky look of one large bilinear stretch.
    const QImage middle = cells.scaled(across * 4, down * 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return middle.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void Grain(QImage &image, quint32 seed, int amount)
{
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A value is drawn for every pixel, covered or not, so each position gets the same
            // offset for a given seed.
            const int d = random.bounded(2 * amount + 1) - amount;
            const QRgb p = line[x];
            const int a = qAlpha(p);
            if (a == 0)
                continue;
            // Scaling by coverage and clamping each channel to [0, alpha] keeps the pixel valid
            // premultiplied: with amount 18 and d 10, the offset is 10 at alpha 255 but 5 at alpha
            // 128.
            const int n = d * a / 255;
            line[x] = qRgba(std::clamp(qRed(p) + n, 0, a), std::clamp(qGreen(p) + n, 0, a),
                            std::clamp(qBlue(p) + n, 0, a), a);
        }
    }
}

QFont CaptionFont(qreal pixelSize, bool bold)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void RequireGlyphs(const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    for (const char32_t c : text.toUcs4())
        if (c != U' ' && !metrics.inFontUcs4(c)) {
            std::fprintf(stderr, "zel-artgen: font %s has no glyph for U+%04X (install fonts-wqy-microhei)\n",
                         qPrintable(font.family()), unsigned(c));
            std::exit(1);
        }
}

void EmbossedText(QPainter &painter, const QRectF &rect, const QString &text, const QColor &color,
                  const QColor &emboss, qreal letterSpacing)
{
    QFont font = painter.font();
    RequireGlyphs(font, text);
    // The spacing is set on the painter's own font, so it remains in force after the call.
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    painter.setFont(font);
    // Letter spacing also trails the last glyph; shift by half of it to stay centred.
    const QRectF centred = rect.translated(letterSpacing / 2, 0);
    // The emboss copy is drawn first, one unit lower, so the main colour covers all of it but its
    // lower edge.
    painter.setPen(emboss);
    painter.drawText(centred.translated(0, 1), Qt::AlignCenter, text);
    painter.setPen(color);
    painter.drawText(centred, Qt::AlignCenter, text);
}

QPainterPath RoundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void SoftShadow(QPainter &painter, QImage &device, int scale, const QPainterPath &path, QPointF offset,
                int radius, const QColor &color)
{
    QImage shadow(device.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(offset);
        p.fillPath(path, color);
    }
    // radius is in logical units and is scaled here because the shadow image is in device pixels.
    // The result is drawn at the origin with no transform, and save and restore give the caller
    // back its own.
    Blur(shadow, radius * scale);
    painter.save();
    painter.resetTransform();
    painter.drawImage(0, 0, shadow);
    painter.restore();
}

} // namespace artgen
