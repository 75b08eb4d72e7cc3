/*
 * Plain-text label that applies skin properties and hands mouse presses, moves and releases to the
 * owning form, so the window can be dragged by its labels. Alignment and Layout share one parser:
 * each identifier sets only its own axis and keeps the other.
 */
#include "shell/ui/controls/TuLable.h"

#include "shell/ui/SkinValues.h"
#include "shell/ui/controls/TuForm.h"

#include <QMouseEvent>

namespace zel {

TuLable::TuLable(QWidget *parent) : QLabel(parent)
{
    // Captions are shown literally, never as rich text.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(false);
}

SkinOutcome TuLable::applySkinProperty(TuLable *label, const SkinProperty &property)
{
    if (property.is("Caption"))
        return ApplyValue(property.text(), [label](const QString &text) { label->setText(text); });
    if (property.is("Color")) {
        // Shown once the label is opaque.
        return ApplyBackground(
            property, [label](const QColor &color) { SetPaletteColors(label, {QPalette::Window}, color); });
    }
    if (property.is("Transparent"))
        return ApplyValue(property.flag(), [label](bool on) { label->setAutoFillBackground(!on); });
    if (property.is("WordWrap"))
        return ApplyValue(property.flag(), [label](bool on) { label->setWordWrap(on); });
    // Both names accept both horizontal and vertical identifiers.
    if (!property.is("Alignment") && !property.is("Layout"))
        return SkinOutcome::Unknown;
    const std::optional<QString> ident = property.ident();
    if (!ident)
        return SkinOutcome::BadValue;
    const Qt::Alignment current = label->alignment();
    // A current left|top alignment with tlCenter becomes left|vcenter; a later taCenter then makes
    // it hcenter|vcenter.
    Qt::Alignment horizontal = current & Qt::AlignHorizontal_Mask;
    Qt::Alignment vertical = current & Qt::AlignVertical_Mask;
    if (*ident == QLatin1StringView("taLeftJustify"))
        horizontal = Qt::AlignLeft;
    else if (*ident == QLatin1StringView("taRightJustify"))
        horizontal = Qt::AlignRight;
    else if (*ident == QLatin1StringView("taCenter"))
        horizontal = Qt::AlignHCenter;
    else if (*ident == QLatin1StringView("tlTop"))
        vertical = Qt::AlignTop;
    else if (*ident == QLatin1StringView("tlCenter"))
        vertical = Qt::AlignVCenter;
    else if (*ident == QLatin1StringView("tlBottom"))
        vertical = Qt::AlignBottom;
    else
        return SkinOutcome::BadValue;
    label->setAlignment(horizontal | vertical);
    return SkinOutcome::Applied;
}

void TuLable::mousePressEvent(QMouseEvent *event)
{
    if (TuCustomForm *form = TuCustomForm::formOf(this))
        form->beginWindowDrag(event->globalPosition());
    // Accepted even when no form is found, so the event never passes to the parent.
    event->accept();
}

void TuLable::mouseMoveEvent(QMouseEvent *event)
{
    if (TuCustomForm *form = TuCustomForm::formOf(this))
        form->continueWindowDrag(event->globalPosition());
    event->accept();
}

void TuLable::mouseReleaseEvent(QMouseEvent *event)
{
    if (TuCustomForm *form = TuCustomForm::formOf(this))
        form->endWindowDrag();
    event->accept();
}

} // namespace zel
