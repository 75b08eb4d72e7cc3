#pragma once

#include "shell/app/SkinControls.h"

#include <QPointer>

namespace zel {

// The window's buttons that wait for the server list: start, register, change and recover
// password. The skin's window buttons (close, minimise, settings, repair, page buttons) act
// through the application on their own.
class ActionButtons {
public:
    void setControls(const SkinControls &controls);
    void Enable();

private:
    QList<QPointer<QWidget>> m_buttons;
};

} // namespace zel
