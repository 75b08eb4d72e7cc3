#include "platform/Compositing.h"

namespace zel {

bool WindowsBlendTheirAlpha()
{
    // Windows blends a layered window's per-pixel alpha itself, with or without the desktop
    // window manager's composition.
    return true;
}

} // namespace zel
