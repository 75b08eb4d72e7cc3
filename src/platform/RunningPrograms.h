#pragma once

#include <QString>
#include <QStringList>

namespace zel {

// The names of the programs running now: for every process the file name its first argument
// names (a Windows path under a compatibility layer counts by its last part too) and the name
// the system keeps for it. Processes that end while being read are skipped; duplicates are
// dropped. procRoot is the process table's folder (tests hand in a fixture); Windows takes a
// snapshot of its process list instead, with the program file name of each.
QStringList RunningProgramNames(const QString &procRoot = QStringLiteral("/proc"));

} // namespace zel
