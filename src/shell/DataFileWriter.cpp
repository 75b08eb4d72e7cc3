/*
 * Builds a data file in the layout DataFile reads: the compressed and enciphered skin, the extra
 * bytes, each embedded file as header plus stored bytes, the record enciphered with the inner and
 * then the outer pass phrase, and an 8-byte trailer padded with zeros. The record's skin and extra
 * sizes are overwritten from the actual parts, so EmbeddedSectionStart lands on the first header.
 */
#include "shell/DataFileWriter.h"

#include "core/ZelError.h"
#include "core/Zlib.h"
#include "shell/DataFile.h"

namespace zel {

QByteArray BuildDataFile(const DataFileContent &content)
{
    if (content.trailer.size() > 8)
        throw ZelError(QStringLiteral("the trailer holds at most 8 bytes"));
    const auto variant = content.keyVariant;
    QByteArray skin;
    if (!content.skin.isEmpty())
        skin = CryptoPack(DataFile::kSkinPassPhrase, variant).encipher(ZlibCompress(content.skin));

    TExeInfo record = content.record;
    record.nSkinSize = qint32(skin.size());
    record.nExtraSize = qint32(content.extra.size());

    QByteArray file = skin + content.extra;
    for (const EmbeddedFileEntry &entry : content.files) {
        EmbeddedFileHeader header = entry.header;
        header.Size = quint32(entry.data.size());
        file += header.ToBytes();
        file += entry.data;
    }
    const QByteArray inner = CryptoPack(DataFile::kInnerPassPhrase, variant).encipher(record.ToRecord());
    file += CryptoPack(DataFile::kOuterPassPhrase, variant).encipher(inner);
    file += content.trailer.leftJustified(8, '\0');
    return file;
}

} // namespace zel
