#pragma once

#include <QtGlobal>

namespace zel {

// Whether the process behind a handle the launcher recorded (a process id here) still runs.
bool ProcessStillActive(qint64 handle);

} // namespace zel
