#pragma once

#include "core/Log.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace zel {

// One file the launcher data file carries, as its header describes it.
struct EmbeddedEntry {
    QString Path;
    QString FileName;
    bool ZLib = false;
    bool Replace = false;
    qint64 Size = 0;
};

using ByteSink = std::function<void(QByteArrayView)>;
// Streams the entry's stored bytes (still compressed for a zlib entry) to the sink.
using EntryReader = std::function<void(const ByteSink &)>;

// Puts one embedded file in place below gameDir (a native folder): Path "$..." is below the
// resource folder. A file already there stays unless the entry says Replace. The data is written
// beside the target (inflated on the fly for a zlib entry) and renamed into place when whole; a
// ".zip" target is then unpacked into its folder. A Path or FileName that would leave gameDir is
// refused. Returns whether the file was written; never throws.
bool ReleaseEmbeddedEntry(const EmbeddedEntry &entry, const EntryReader &read, const QString &gameDir,
                          const QString &resFolder);

// Releases every entry a reader of the data file's embedded files section yields (a type with
// next(Header &) and readData(sink, inflate), the header carrying the fields above). An error
// reading a header ends the release and is returned as false; a file that cannot be written is
// skipped.
template <typename Header, typename Reader>
bool ReleaseEmbeddedFiles(Reader &reader, const QString &gameDir, const QString &resFolder)
{
    try {
        Header header;
        while (reader.next(header)) {
            if (header.Size == 0)
                continue;
            const EmbeddedEntry entry{header.Path, header.FileName, header.ZLib, header.Replace,
                                      qint64(header.Size)};
            ReleaseEmbeddedEntry(
                entry, [&](const ByteSink &sink) { reader.readData(sink, false); }, gameDir, resFolder);
        }
        return true;
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("embedded files: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

} // namespace zel
