/*
 * Serializes the fixed-size header of an embedded file and walks the embedded files section of a
 * data file. EmbeddedFileReader keeps a cursor: next() reads the header there, checks that its
 * data ends before the section end, and moves the cursor past the data. readData() then streams
 * the data of the entry next() last returned, inflating it when asked and the header marks it as
 * zlib. next() must succeed before readData() is called.
 */
#include "shell/EmbeddedFiles.h"

#include "core/ShortString.h"
#include "core/ZelError.h"
#include "core/Zlib.h"

#include <QtEndian>

namespace zel {

EmbeddedFileHeader EmbeddedFileHeader::FromBytes(QByteArrayView header)
{
    Q_ASSERT(header.size() >= kSize);
    EmbeddedFileHeader h;
    // Layout: Path at 0 and FileName at 201, each limited to 200 characters; the two flag bytes at
    // 402 and 403; the little-endian size at 404.
    h.Path = ReadShortString(header, 0, 200);
    h.FileName = ReadShortString(header, 201, 200);
    h.ZLib = header[402] != 0;
    h.Replace = header[403] != 0;
    h.Size = qFromLittleEndian<quint32>(header.data() + 404);
    return h;
}

QByteArray EmbeddedFileHeader::ToBytes() const
{
    QByteArray header(kSize, '\0');
    WriteShortString(header, 0, 200, Path, QStringLiteral("Path"));
    WriteShortString(header, 201, 200, FileName, QStringLiteral("FileName"));
    header[402] = ZLib ? 1 : 0;
    header[403] = Replace ? 1 : 0;
    qToLittleEndian(Size, header.data() + 404);
    return header;
}

EmbeddedFileReader::EmbeddedFileReader(std::unique_ptr<QIODevice> dataFile, qint64 start, qint64 end)
    : m_file(std::move(dataFile)), m_pos(start), m_end(end)
{
    // Rejects a negative start, a reversed range, or an end past the device size before any header
    // is read.
    if (start < 0 || start > end || end > m_file->size())
        throw ZelError(
            QStringLiteral("embedded files section %1..%2 lies outside the data file").arg(start).arg(end));
}

bool EmbeddedFileReader::next(EmbeddedFileHeader &header)
{
    // Reaching the end exactly ends the walk; fewer bytes than one header left over is damage and
    // throws.
    if (m_pos >= m_end)
        return false;
    if (m_end - m_pos < EmbeddedFileHeader::kSize)
        throw ZelError(
            QStringLiteral("embedded files section damaged: a header at offset %1 is cut short").arg(m_pos));
    if (!m_file->seek(m_pos))
        throw ZelError(QStringLiteral("cannot seek in the data file: %1").arg(m_file->errorString()));
    const QByteArray bytes = m_file->read(EmbeddedFileHeader::kSize);
    if (bytes.size() != EmbeddedFileHeader::kSize)
        throw ZelError(QStringLiteral("cannot read the data file: %1").arg(m_file->errorString()));
    m_current = EmbeddedFileHeader::FromBytes(bytes);
    m_dataOffset = m_pos + EmbeddedFileHeader::kSize;
    // Keeps an entry from reaching past the section end: with 100 bytes left and Size 200, this
    // throws.
    if (qint64(m_current.Size) > m_end - m_dataOffset)
        throw ZelError(
            QStringLiteral("embedded files section damaged: %1 claims %2 bytes at offset %3, %4 are left")
                .arg(m_current.FileName)
                .arg(m_current.Size)
                .arg(m_dataOffset)
                .arg(m_end - m_dataOffset));
    m_pos = m_dataOffset + m_current.Size;
    header = m_current;
    return true;
}

void EmbeddedFileReader::readData(const std::function<void(QByteArrayView)> &sink, bool inflate)
{
    Q_ASSERT(m_dataOffset >= 0);
    // Seeks each time, so the same entry can be read again after other reads moved the device.
    if (!m_file->seek(m_dataOffset))
        throw ZelError(QStringLiteral("cannot seek in the data file: %1").arg(m_file->errorString()));
    std::unique_ptr<ZlibInflater> inflater;
    if (inflate && m_current.ZLib)
        inflater = std::make_unique<ZlibInflater>(sink);
    constexpr qint64 kChunk = 64 * 1024;
    QByteArray buffer;
    // Reads in 64 KiB chunks; an empty read before Size bytes arrive throws. Without inflation the
    // sink receives the stored bytes unchanged.
    for (qint64 left = m_current.Size; left > 0;) {
        buffer = m_file->read(std::min(left, kChunk));
        if (buffer.isEmpty())
            throw ZelError(QStringLiteral("cannot read the data file: %1").arg(m_file->errorString()));
        left -= buffer.size();
        if (inflater)
            inflater->feed(buffer);
        else
            sink(buffer);
    }
    if (inflater && !inflater->finished())
        throw ZelError(QStringLiteral("%1: the zlib stream is incomplete").arg(m_current.FileName));
}

} // namespace zel
