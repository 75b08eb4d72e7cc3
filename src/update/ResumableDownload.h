#pragma once

#include "update/HttpTransfer.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class QNetworkAccessManager;

namespace zel {

// A download that outlives its process. The bytes arrive in a partial file; a side record beside
// it (the partial's name + ".url") names the address the file is known by and what the server
// said of it: its size, entity tag or last-modified date. An attempt continues the partial with
// a range request that the server answers from where the partial ends only while the file is
// still that version (If-Range); a server that sends the whole file instead starts the partial
// anew, and an answer that fits neither drops it. So a partial is never continued with the bytes
// of a different file, and a killed process loses at most what had not reached the disk.
//
// Where mirrors are named, the address and then each mirror is tried once, in order, the next
// right after a failure or a stall; a lone address is tried again after transient failures, as
// the retry policy says. The settings are made before Run; Stop may be called from any thread.
class ResumableDownload {
public:
    QString address;     // the file's address, and what it is known by in the side record
    QStringList mirrors; // bases of other servers with the same tree (see MirroredAddress)
    QString partPath;    // native path of the partial file
    QString what;        // names the download in the log
    int stallMs = 30000;
    RetryPolicy retry;
    bool hash = false; // whether the outcome carries the whole file's MD5
    // (position in the file, the file's size or 0 while unknown), after every block
    std::function<void(qint64, qint64)> progress;

    // Complete when the partial file holds the whole file (received is then its size). The side
    // record goes once the file is whole; a failure keeps what may be continued later.
    HttpTransfer Run();
    // Ends the transfer in progress and any that would follow.
    void Stop();
    bool Stopped() const { return m_stop; }
    // Drops the partial file and its side record.
    void Discard() const;

    static QString RecordPath(const QString &partPath) { return partPath + QStringLiteral(".url"); }

private:
    HttpTransfer attempt(const QString &source);

    std::atomic<bool> m_stop = false;
    QMutex m_lock;
    QNetworkAccessManager *m_active = nullptr; // the attempt's client, while one runs
};

// The address of the same file on a mirror: the mirror's scheme, host and port, its path (if
// any) in front of the address's path, and the address's query. Empty when either is no web
// address.
QString MirroredAddress(const QString &address, const QString &mirror);
// The address followed by its place on each mirror, each distinct address once.
QStringList MirroredAddresses(const QString &address, const QStringList &mirrors);

} // namespace zel
