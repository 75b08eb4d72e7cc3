#pragma once

#include "core/FormTree.h"

#include <QColor>

#include <optional>

class QImage;

namespace zel {

// A colour as streams store it: 0x00BBGGRR, or 0x80000000 | n for system colour n. Invalid
// QColor for "none" and "default" (0x1FFFFFFF, 0x20000000); nullopt for anything else.
std::optional<QColor> VclColor(qint64 color);

// The same for colour identifiers (clWhite, clBtnFace, ..., case-insensitive).
std::optional<QColor> VclColorByName(QStringView ident);

// A colour property value: an integer or an identifier.
std::optional<QColor> VclColorFromValue(const FormValue &value);

// System colour n as a stock desktop shows it; invalid for an index without a colour.
QColor VclSystemColor(int index);

// Value readers for skin properties; nullopt when the value has another type.
std::optional<qint64> FormInteger(const FormValue &value);
std::optional<bool> FormBoolean(const FormValue &value);
std::optional<QString> FormText(const FormValue &value);
std::optional<QString> FormIdent(const FormValue &value);

// Art drawn for high-density displays says so in its file: a picture of 192 (or 288) pixels per
// inch stands for one of 96 and gets a device pixel ratio of 2 (or 3), so it is laid out at
// its 96-dpi size and stays sharp when the display is scaled. Other densities stay at ratio 1.
void ApplyPictureDensity(QImage &picture);

} // namespace zel
