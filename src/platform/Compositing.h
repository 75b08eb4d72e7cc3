#pragma once

namespace zel {

// Whether windows with per-pixel alpha are blended over what lies beneath them. On X11 that
// needs a compositing manager; without one a see-through pixel shows black.
bool WindowsBlendTheirAlpha();

} // namespace zel
