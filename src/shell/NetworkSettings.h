#pragma once

#include "core/Globals.h"

namespace zel {

// Makes the download limit and the proxy of the globals those of the whole process: every
// transfer draws on the shared download budget, and every connection made afterwards goes
// through the chosen proxy. Logs one line saying which.
void ApplyNetworkSettings(const Globals &globals);

} // namespace zel
