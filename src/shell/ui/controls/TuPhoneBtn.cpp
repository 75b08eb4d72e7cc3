#include "shell/ui/controls/TuPhoneBtn.h"

namespace zel {

TuPhoneBtn::TuPhoneBtn(QWidget *parent) : QPushButton(parent)
{
    setAutoDefault(false);
}

} // namespace zel
