#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QString>

#include <functional>

class QPainter;

namespace artgen {

enum class State { Normal, Hot, Down, Disabled };

// The file-name suffix of a button state ("" for the normal picture).
QString StateSuffix(State state);

// A transparent canvas of the logical size at the given scale, painted by paint() in logical
// coordinates. paint also receives the scale for effects that work on device pixels.
QImage Render(QSize logical, int scale, const std::function<void(QPainter &, QImage &, int)> &paint);

// Gaussian-like blur (three box passes) of a premultiplied image, in place.
void Blur(QImage &image, int radius);

// Smooth grey blobs for stone and cloud textures: random cells scaled up smoothly.
QImage Clouds(QSize size, int cellsAcross, quint32 seed);

// Adds fine grain to every covered pixel; the same seed gives the same grain.
void Grain(QImage &image, quint32 seed, int amount);

// The captions are drawn with the one CJK family every build machine has.
QFont CaptionFont(qreal pixelSize, bool bold);

// Stops the build when the font lacks a glyph of text, rather than drawing boxes.
void RequireGlyphs(const QFont &font, const QString &text);

// Text with a one-pixel emboss beneath it, centred in rect.
void EmbossedText(QPainter &painter, const QRectF &rect, const QString &text, const QColor &color,
                  const QColor &emboss, qreal letterSpacing = 0);

QPainterPath RoundedRect(const QRectF &rect, qreal radius);

// A soft shadow of path on painter's device, drawn beneath what is painted later.
void SoftShadow(QPainter &painter, QImage &device, int scale, const QPainterPath &path, QPointF offset,
                int radius, const QColor &color);

} // namespace artgen
