#pragma once

#include "catalogue/TServerInfo.h"

#include <QSet>
#include <QStringList>

namespace zel {

// An item's destination folder: Path with a trailing backslash, "$" standing for the resource
// folder and a leading ".\" dropped, below the download root, double backslashes made single.
QString UpdateDestinationFolder(const QString &path, const QString &resFolder, const QString &root);
// Whether the installed file is missing or, when the item names an MD5, differs from it.
bool IsOutOfDate(const TUpdateItem &item, const QString &resFolder, const QString &root);

// The update catalogue: launcher and data-file update descriptors, the patch package, and the
// game files to keep current. "DirMd5.txt" beside the launcher lists the MD5 of every entry whose
// file became current, so an entry that failed is offered again at the next start.
class UpdateCatalogue {
public:
    UpdateCatalogue(TServerInfo &root, const QString &dirMd5Path, int stallMs = 30000);

    // Fetches the catalogue; with headerOnly the files are not read. Never throws: a failure ends
    // the fetch with what was read so far.
    void DoUpdate(const QString &address, bool headerOnly);
    // The same for a catalogue text at hand.
    void Apply(const QString &text, bool headerOnly);

    // The update passes call this once an item's file is current.
    void ItemCurrent(const QString &md5);

private:
    void loadRecorded();
    bool seen(const QString &md5) const;

    TServerInfo &m_root;
    QString m_dirMd5Path;
    int m_stallMs;
    QStringList m_recorded;        // as in DirMd5.txt
    QSet<QString> m_recordedUpper; // the same, upper-cased, for look-ups
    QSet<QString> m_thisRun;       // upper-cased MD5s taken by a fetch of this run
};

} // namespace zel
