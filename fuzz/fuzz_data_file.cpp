// Hostile data files, read from memory: either the bytes as a whole file (first byte odd), or a
// well-wrapped file whose skin stream and embedded files section are the fuzzer's bytes.
// Every reader fails cleanly.
#include "core/CryptoPack.h"
#include "core/ZelError.h"
#include "shell/DataFile.h"
#include "shell/DataFileWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace {

// A zlib stream of stored blocks: what the reader sees after inflating is exactly the fuzzer's
// bytes, without paying for a compressor's set-up on every input.
QByteArray storedZlib(const QByteArray &plain)
{
    QByteArray out("\x78\x01", 2);
    qsizetype at = 0;
    do {
        const qsizetype n = std::min<qsizetype>(plain.size() - at, 0xFFFF);
        const bool last = at + n == plain.size();
        out += char(last ? 1 : 0);
        out += char(n & 0xFF);
        out += char(n >> 8);
        out += char(~n & 0xFF);
        out += char((~n >> 8) & 0xFF);
        out += plain.mid(at, n);
        at += n;
    } while (at < plain.size());
    const uLong sum = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(plain.constData()),
                              uInt(plain.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((sum >> shift) & 0xFF);
    return out;
}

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
        const QByteArray skin = skinPack.encipher(storedZlib("TPF0" + input.left(cut)));
        const QByteArray section = input.mid(cut);
        // The wrapped record depends on the two sizes alone: enciphering it twice for every input
        // would cost more than reading the file back.
        static std::unordered_map<qint64, QByteArray> tails;
        const qint64 id = qint64(skin.size()) << 4 | (data[0] >> 4);
        auto tail = tails.find(id);
        if (tail == tails.end()) {
            if (tails.size() >= 4096)
                tails.clear();
            zel::TExeInfo record;
            record.nSkinSize = qint32(skin.size());
            record.nExtraSize = data[0] >> 4;
            const QByteArray inner = innerPack.encipher(record.ToRecord());
            tail = tails.emplace(id, outerPack.encipher(inner) + QByteArray(8, '\0')).first;
        }
        file = skin + section + tail->second;
    }
    readEverything(file);
    return 0;
}
