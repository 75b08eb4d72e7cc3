/*
 * Push button that a skin can caption and colour by name: applySkinProperty routes Caption to
 * setText and Color to the Button palette role, and reports Unknown for anything else.
 */
#include "shell/ui/controls/TuPhoneBtn.h"

#include "shell/ui/SkinValues.h"

namespace zel {

TuPhoneBtn::TuPhoneBtn(QWidget *parent) : QPushButton(parent)
{
    // Taking focus in a dialog never makes this the default button that Enter presses.
    setAutoDefault(false);
}

SkinOutcome TuPhoneBtn::applySkinProperty(TuPhoneBtn *button, const SkinProperty &property)
{
    if (property.is("Caption"))
        return ApplyValue(property.text(), [button](const QString &text) { button->setText(text); });
    if (!property.is("Color"))
        return SkinOutcome::Unknown;
    return ApplyBackground(
        property, [button](const QColor &color) { SetPaletteColors(button, {QPalette::Button}, color); });
}

} // namespace zel
