// Hostile data files, read from memory: either the bytes as a whole file (first byte odd), or a
// well-wrapped file whose skin stream and embedded files section are the fuzzer's bytes.
// Every reader fails cleanly.
#include "core/CryptoPack.h"
#include "core/ZelError.h"
#include "core/Zlib.h"
#include "shell/DataFile.h"
#include "shell/DataFileWriter.h"

#include <cstddef>
#include <cstdint>

namespace {

void readEverything(const QByteArray &file)
{
    zel::DataFile dataFile = zel::DataFile::FromBytes(file);
    zel::TExeInfo info;
    if (!dataFile.ReadRecord(info))
        return;
    try {
        dataFile.ReadSkin(dataFile.OpenSkin());
    } catch (const zel::ZelError &) {
    }
    try {
        zel::EmbeddedFileReader reader = dataFile.EmbeddedFiles();
        zel::EmbeddedFileHeader header;
        while (reader.next(header))
            reader.readData([](QByteArrayView) {});
    } catch (const zel::ZelError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QByteArray file;
    if (data[0] & 1) {
        file = input;
    } else {
        // Split: skin component stream | embedded section bytes.
        const qsizetype cut = input.size() / 2;
        static zel::CryptoPack skinPack(zel::DataFile::kSkinPassPhrase);
        static zel::CryptoPack innerPack(zel::DataFile::kInnerPassPhrase);
        static zel::CryptoPack outerPack(zel::DataFile::kOuterPassPhrase);
        const QByteArray skin = skinPack.encipher(zel::ZlibCompress("TPF0" + input.left(cut)));
        const QByteArray section = input.mid(cut);
        zel::TExeInfo record;
        record.nSkinSize = qint32(skin.size());
        record.nExtraSize = data[0] >> 4;
        const QByteArray inner = innerPack.encipher(record.ToRecord());
        file = skin + section + outerPack.encipher(inner) + QByteArray(8, '\0');
    }
    readEverything(file);
    return 0;
}
