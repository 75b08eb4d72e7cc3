/*
 * Lists process names from a Toolhelp snapshot; the procRoot argument is ignored.
 */
#include "platform/RunningPrograms.h"

#include <QSet>

#include <windows.h>

#include <tlhelp32.h>

namespace zel {

QStringList RunningProgramNames(const QString &)
{
    QStringList names;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // A failed snapshot gives an empty list.
    if (snapshot == INVALID_HANDLE_VALUE)
        return names;
    QSet<QString> seen;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    // Each entry gives its executable's file name; when several copies of one program run, only
    // the first of that name is kept.
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        const QString name = QString::fromWCharArray(entry.szExeFile).trimmed();
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    CloseHandle(snapshot);
    return names;
}

} // namespace zel
