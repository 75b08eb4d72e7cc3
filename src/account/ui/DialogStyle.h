#pragma once

class QWidget;

namespace zel {

// Dark navy with gold lettering, to sit beside the launcher's skin.
void ApplyAccountDialogStyle(QWidget *dialog);

} // namespace zel
