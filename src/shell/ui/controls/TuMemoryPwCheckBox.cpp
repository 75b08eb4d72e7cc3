/*
 * Check box whose caption, background colour and checked state a skin sets by name through
 * applySkinProperty. Each branch hands the parsed value and a setter to ApplyValue or
 * ApplyBackground, and any other name reports Unknown.
 */
#include "shell/ui/controls/TuMemoryPwCheckBox.h"

#include "shell/ui/SkinValues.h"

namespace zel {

TuMemoryPwCheckBox::TuMemoryPwCheckBox(QWidget *parent) : QCheckBox(parent) {}

SkinOutcome TuMemoryPwCheckBox::applySkinProperty(TuMemoryPwCheckBox *box, const SkinProperty &property)
{
    if (property.is("Caption"))
        return ApplyValue(property.text(), [box](const QString &text) { box->setText(text); });
    if (property.is("Color")) {
        return ApplyBackground(property, [box](const QColor &color) {
            // The button role is what styles fill a check box's label with.
            SetPaletteColors(box, {QPalette::Window, QPalette::Button}, color);
            // Without auto fill, the Window colour set above is never painted behind the box.
            box->setAutoFillBackground(true);
        });
    }
    if (property.is("checked"))
        return ApplyValue(property.flag(), [box](bool on) { box->setChecked(on); });
    return SkinOutcome::Unknown;
}

} // namespace zel
