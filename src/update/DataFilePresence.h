#pragma once

#include <QDateTime>
#include <QString>

namespace zel {

// The launcher's first act, before its title is read: a launcher without its data file fetches
// one from the publisher's content server (contentServer: its base address, e.g.
// "http://host:port") and writes it to dataFile, the path the data file reader looks at. Nothing
// is fetched when the file exists; every failure is swallowed, and a download that did not
// arrive whole leaves no file. now is the local clock, used only to defeat caches.
void CheckDataFilePresence(const QString &dataFile, const QString &contentServer,
                           const QDateTime &now = QDateTime::currentDateTime(), int stallMs = 30000);

// Seconds since 1970-01-01 00:00 of the local clock read as if it were UTC.
qint64 LocalClockSeconds(const QDateTime &now);

} // namespace zel
