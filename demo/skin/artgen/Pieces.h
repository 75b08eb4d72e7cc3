#pragma once

#include "ArtKit.h"

#include <QString>

class QPainter;

namespace artgen {

// The window background: a rounded card in a soft shadow ring, transparent outside.
void PaintBackground(QPainter &painter, QImage &device, int scale, QSize size);

// The crest and plate behind the title label.
void PaintTitlePlate(QPainter &painter, QSize size);

// A translucent panel with a gold rim; a caption, when given, sits in a header strip.
void PaintPanel(QPainter &painter, QSize size, const QString &caption);

// The login panel: a panel with recessed slots where the account and password edits sit
// (slot tops relative to the panel, in logical pixels).
void PaintLoginPanel(QPainter &painter, QSize size, const QString &caption, const QList<int> &slotTops,
                     int slotHeight);

// The large gold start button.
void PaintStartButton(QPainter &painter, QImage &device, int scale, QSize size, State state,
                      const QString &caption);

// Bronze-rimmed dark buttons with a gold caption.
void PaintPlainButton(QPainter &painter, QSize size, State state, const QString &caption);

enum class Glyph { Close, Minimise, Gear, Chevron };

// Small square window buttons drawn with a glyph.
void PaintGlyphButton(QPainter &painter, QSize size, State state, Glyph glyph);

} // namespace artgen
