#pragma once

#include "catalogue/TServerInfo.h"
#include "update/ItemDestination.h"

#include <QSet>

namespace zel {

// Whether the installed file is missing (a folder in its place counts as missing) or, when the
// item names an MD5, differs from it. An item whose destination leaves the root counts as out of
// date, and no file outside the root is read.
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

    // The update passes call this once an item's file is current: its MD5 is appended to
    // "DirMd5.txt" unless empty or already there. A seen list that exists but could not be read
    // is left alone.
    void ItemCurrent(const QString &md5);

private:
    // False when the file exists but cannot be read.
    bool loadRecorded();
    bool seen(const QString &md5) const;

    TServerInfo &m_root;
    QString m_dirMd5Path;
    int m_stallMs;
    enum class Recorded { NotLoaded, Loaded, Unreadable } m_state = Recorded::NotLoaded;
    bool m_endsWithLineBreak = true; // where the next line may simply be appended
    QSet<QString> m_recordedUpper;   // DirMd5.txt's values, upper-cased, for look-ups
    QSet<QString> m_thisRun;         // upper-cased MD5s taken by a fetch of this run
};

} // namespace zel
