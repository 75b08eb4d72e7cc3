#pragma once

namespace zel {

// Colours of the status line: green, red, yellow.
enum TMessageType { mtNormal, mtError, mtWaringin };

} // namespace zel
