#pragma once

#include <QString>
#include <QStringList>

#include <QHash>

#include <atomic>
#include <functional>
#include <optional>

namespace zel {

struct ZipEntryPath {
    QString relative; // '/'-separated, below the destination folder
    bool directory = false;
};

// Where a zip entry's name puts it below the destination folder, or nullopt when it would land
// elsewhere: an absolute or drive name, a ".." step (or a name Windows reads as one), a NUL, or
// nothing at all. Names that are not UTF-8 are read in the ANSI code page; backslashes separate
// folders as slashes do.
std::optional<ZipEntryPath> CheckZipEntryName(QByteArrayView rawName);

struct ZipUnpacked {
    QStringList written; // native paths of the files put in place, in archive order
    QStringList refused; // entry names that would have left the destination
};

// Unpacks every entry of the archive below destFolder (a native path, created when missing),
// recreating folders and the executable bit. Each file is written beside its place and renamed
// into it only once every entry has unpacked, so a failure leaves no file half written and none
// of this archive's files replaced. Entries that would leave destFolder are refused and the rest
// unpacks. An entry that inflates past its declared size is treated as damage. Up to threads
// workers read entries side by side; abort, when set, stops them between blocks. beforeCommit,
// when given, sees every unpacked file (its place and the file beside it) before any is renamed
// and may throw to refuse them all. Throws ZelError for a damaged archive, a write failure or an
// abort.
using ZipCommitCheck = std::function<void(const QHash<QString, QString> &partOfTarget)>;
ZipUnpacked UnpackZip(const QString &archive, const QString &destFolder, int threads = 2,
                      const std::atomic<bool> *abort = nullptr, const ZipCommitCheck &beforeCommit = {});

} // namespace zel
