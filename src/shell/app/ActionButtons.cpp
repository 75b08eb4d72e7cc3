/*
 * Holds guarded pointers to the skin's start, password and register buttons; Enable switches each
 * one still alive back on.
 */
#include "shell/app/ActionButtons.h"

#include "shell/ui/controls/TuImageButton.h"

namespace zel {

void ActionButtons::setControls(const SkinControls &controls)
{
    m_buttons =
        Guarded(controls.anyOf<TuStartBtton, TuGetBackPassButton, TuRegisterButton, TuChangePassButton>());
}

void ActionButtons::Enable()
{
    for (const QPointer<QWidget> &button : std::as_const(m_buttons))
        if (button)
            button->setEnabled(true);
}

} // namespace zel
