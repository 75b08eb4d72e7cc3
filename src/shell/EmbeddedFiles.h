#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>

namespace zel {

// Header of one file carried in the data file's embedded files section; Size data bytes follow.
struct EmbeddedFileHeader {
    static constexpr qsizetype kSize = 408;

    QString Path;     // target folder below the game directory; a leading "$" means the resource folder
    QString FileName; // only its name part is used
    bool ZLib = false;
    bool Replace = false;
    quint32 Size = 0;

    bool operator==(const EmbeddedFileHeader &) const = default;

    static EmbeddedFileHeader FromBytes(QByteArrayView header);
    // Throws ZelError when Path or FileName does not fit.
    QByteArray ToBytes() const;
};

// Walks the embedded files section entry by entry; data is read only when asked for, in
// pieces, so the section is never held in memory.
class EmbeddedFileReader {
public:
    // The section is [start, end) of the open data file. Throws ZelError when that range lies
    // outside it.
    EmbeddedFileReader(std::unique_ptr<QIODevice> dataFile, qint64 start, qint64 end);

    // The next header, or false at the section's end. Throws ZelError for a header or data that
    // would run past the section.
    bool next(EmbeddedFileHeader &header);
    qint64 dataOffset() const { return m_dataOffset; }

    // Streams the current entry's data to the sink, inflated when the entry is a zlib entry and
    // inflate is set. Throws ZelError on read or inflate failures.
    void readData(const std::function<void(QByteArrayView)> &sink, bool inflate = true);

private:
    std::unique_ptr<QIODevice> m_file;
    qint64 m_pos;
    qint64 m_end;
    qint64 m_dataOffset = -1;
    EmbeddedFileHeader m_current;
};

} // namespace zel
