#include "shell/ui/controls/TuMemoryPwCheckBox.h"

namespace zel {

TuMemoryPwCheckBox::TuMemoryPwCheckBox(QWidget *parent) : QCheckBox(parent) {}

} // namespace zel
