/*
 * Reads a launcher data file: skin, extra bytes and embedded files from the front, and an
 * enciphered configuration record in the last 1720 bytes. ReadRecord reads the 1712-byte block at
 * size − 1720, removes the outer and then the inner cipher layer, and caches the block and the
 * record, so a later call that finds the same bytes skips deciphering. The first read also settles
 * the key variant, which ReadSkin and ReadSkinPartial need and obtain through a record read when
 * it is still unknown. OpenSkin, EmbeddedSectionStart and EmbeddedFiles take their offsets from
 * the record.
 */
#include "shell/DataFile.h"

#include "core/FormStream.h"
#include "core/Log.h"
#include "core/ZelError.h"
#include "core/Zlib.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace zel {

// BuildDataFile enciphers with these same three phrases, so both sides must change together.
const QString DataFile::kInnerPassPhrase = QStringLiteral("3B9E2A6C-F104-4D7B-9E35-C8A06B1D27F4");
const QString DataFile::kOuterPassPhrase = QStringLiteral("E6A1F7B2-93D5-4C8A-B16E-7D2F0A94C3E5");
const QString DataFile::kSkinPassPhrase = QStringLiteral("A7D41C9E-6B28-4F53-8C0A-1E5B9D3F62A8");

namespace {

using Variant = CryptoPack::KeyVariant;

// Removes the outer layer first, the reverse of the order BuildDataFile applies them.
QByteArray decipherRecord(const QByteArray &block, Variant variant)
{
    return CryptoPack::Shared(DataFile::kInnerPassPhrase, variant)
        .decipher(CryptoPack::Shared(DataFile::kOuterPassPhrase, variant).decipher(block));
}

// The skin size alone, without decoding the record's texts.
qint32 skinSizeOf(QByteArrayView record)
{
    // Computed once from the field table; if no field maps to nSkinSize the offset is 0. A record
    // too short for the field gives 0, which detectVariant rejects as too small.
    static const qsizetype offset = [] {
        for (const TExeInfoField &field : TExeInfoFields()) {
            if (field.integer == &TExeInfo::nSkinSize)
                return field.offset;
        }
        return qsizetype(0);
    }();
    if (record.size() < offset + qsizetype(sizeof(qint32)))
        return 0;
    return qFromLittleEndian<qint32>(record.data() + offset);
}

// Cheap look at the first plain bytes: a zlib header (deflate, window ≤ 32 KB, no preset
// dictionary, check bits) and a first deflate block of a valid type.
bool startsLikeZlib(QByteArrayView plain)
{
    if (plain.size() < 3)
        return false;
    const quint8 cmf = quint8(plain[0]);
    const quint8 flg = quint8(plain[1]);
    const quint8 btype = (quint8(plain[2]) >> 1) & 3;
    // Checks: method 8, window code at most 7, (CMF·256 + FLG) divisible by 31, no preset
    // dictionary, block type not the reserved 3. Example: 0x78 0x9C gives 30876 = 31 · 996.
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0 && !(flg & 0x20) && btype != 3;
}

// Streams a skin through deciphering and inflating; the sink sees the inflated bytes.
void decipherAndInflate(QByteArrayView skin, Variant variant, const ZlibInflater::Sink &sink)
{
    // The decipher stream is told the total size, fed in 256 KiB chunks, then finished. The
    // inflater passes pieces to the sink as they appear and refuses output past kMaxSkinSize. A
    // stream that has not reached its end throws.
    CryptoPackDecipherStream decipher(CryptoPack::Shared(DataFile::kSkinPassPhrase, variant), skin.size());
    ZlibInflater inflater(sink, DataFile::kMaxSkinSize);
    constexpr qsizetype kChunk = 256 * 1024;
    for (qsizetype at = 0; at < skin.size(); at += kChunk)
        inflater.feed(decipher.update(skin.sliced(at, std::min(kChunk, skin.size() - at))));
    inflater.feed(decipher.finish());
    if (!inflater.finished())
        throw ZelError(QStringLiteral("the skin stream is not a complete zlib stream"));
}

} // namespace

// Examples: "C:/Games/launcher.exe" → "C:/Games/launcher.dat"; "/opt/app/run" →
// "/opt/app/run.dat".
QString DataFileName(const QString &exePath)
{
    QString name = exePath;
    name.replace(QStringLiteral("exe"), QStringLiteral("dat"));
    if (!QFileInfo(exePath).fileName().contains(QStringLiteral("exe")))
        name += QStringLiteral(".dat");
    return name;
}

DataFile::DataFile(const QString &path) : m_path(path) {}

DataFile DataFile::FromBytes(const QByteArray &bytes, const QString &name)
{
    DataFile dataFile(name);
    dataFile.m_bytes = bytes;
    return dataFile;
}

// For FromBytes the buffer works on a copy of the stored bytes, and m_path holds the given name,
// which then appears in the message.
std::unique_ptr<QIODevice> DataFile::openDevice(QString *error) const
{
    std::unique_ptr<QIODevice> device;
    if (m_bytes) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(*m_bytes);
        device = std::move(buffer);
    } else {
        device = std::make_unique<QFile>(m_path);
    }
    if (!device->open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open the data file %1: %2").arg(m_path, device->errorString());
        return nullptr;
    }
    return device;
}

std::unique_ptr<QIODevice> DataFile::requireDevice() const
{
    QString error;
    std::unique_ptr<QIODevice> device = openDevice(&error);
    if (!device)
        throw ZelError(error);
    return device;
}

// Each variant is tried on the record. It counts as plausible when its skin size exceeds one
// cipher block, fits in the file, and its first 64 skin bytes decipher to something zlib-like.
// With exactly one plausible variant it wins. With two, the first whose whole skin inflates wins,
// else the first plausible one. With none, Ansi is chosen. *record always receives the chosen
// variant's deciphered record.
Variant DataFile::detectVariant(QIODevice &device, qint64 size, const QByteArray &block, QByteArray *record)
{
    QList<std::pair<Variant, qint64>> plausible; // with the skin size that variant's record gives
    QByteArray records[2];
    const auto chosen = [&](Variant variant) {
        *record = records[variant == Variant::Ansi ? 0 : 1];
        return variant;
    };
    for (Variant variant : {Variant::Ansi, Variant::Utf16}) {
        QByteArray &deciphered = records[variant == Variant::Ansi ? 0 : 1];
        deciphered = decipherRecord(block, variant);
        const qint64 skinSize = skinSizeOf(deciphered);
        if (skinSize <= CryptoPack::kBlock || skinSize > size)
            continue;
        if (!device.seek(0))
            continue;
        const QByteArray head = device.read(std::min<qint64>(skinSize, 64));
        CryptoPackDecipherStream decipher(CryptoPack::Shared(kSkinPassPhrase, variant), skinSize);
        QByteArray plain = decipher.update(head);
        // A skin of 64 bytes or less is read whole, so finish() is added to decipher its final
        // block as well.
        if (head.size() == skinSize)
            plain += decipher.finish();
        if (startsLikeZlib(plain))
            plausible.append({variant, skinSize});
    }
    // The wrong key passes the quick look about once in a thousand files; only then does the
    // whole skin decide.
    if (plausible.size() == 2) {
        for (const auto &[variant, skinSize] : plausible) {
            device.seek(0);
            try {
                // Output is discarded; only whether inflation completes matters, and kMaxSkinSize
                // still bounds the work.
                decipherAndInflate(device.read(skinSize), variant, [](QByteArrayView) {});
                return chosen(variant);
            } catch (const ZelError &) {
            }
        }
    }
    return chosen(plausible.isEmpty() ? Variant::Ansi : plausible.first().first);
}

bool DataFile::ReadRecord(TExeInfo &info, QString *error)
{
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QString openError;
    const std::unique_ptr<QIODevice> device = openDevice(&openError);
    if (!device)
        return failed(openError);
    const qint64 size = device->size();
    // A file shorter than the tail fails with both sizes in the message.
    if (size < kTailSize)
        return failed(QStringLiteral("the data file %1 has %2 bytes; at least %3 are needed")
                          .arg(m_path)
                          .arg(size)
                          .arg(kTailSize));
    if (!device->seek(size - kTailSize))
        return failed(QStringLiteral("cannot seek in the data file %1").arg(m_path));
    const QByteArray block = device->read(kBlockSize);
    if (block.size() != kBlockSize)
        return failed(QStringLiteral("cannot read the data file %1: %2").arg(m_path, device->errorString()));
    // A cache hit needs the same block bytes and a known variant; a changed file is deciphered
    // again.
    if (m_variant && block == m_recordBlock) {
        info = m_record;
        return true;
    }
    // Deciphering can throw ZelError, which becomes a false return. A variant detected here stays
    // set even when the record that follows is refused for its size.
    try {
        QByteArray record;
        if (m_variant)
            record = decipherRecord(block, *m_variant);
        else
            m_variant = detectVariant(*device, size, block, &record);
        if (record.size() != TExeInfo::kSize)
            return failed(QStringLiteral("the configuration block of %1 is damaged").arg(m_path));
        m_record = TExeInfo::FromRecord(record);
        m_recordBlock = block;
        info = m_record;
    } catch (const ZelError &e) {
        return failed(e.message());
    }
    return true;
}

bool DataFile::LoadExeInfo(TExeInfo &info, const QString &exePath, QString *error)
{
    WriteLog(QStringLiteral("LoadExeInfo %1").arg(exePath));
    if (!ReadRecord(info, error))
        return false;
    WriteLog(QStringLiteral("sAppName %1").arg(info.sAppName));
    WriteLog(QStringLiteral("sHomePage %1").arg(info.sHomePage));
    WriteLog(QStringLiteral("sConfigAddress %1").arg(info.sConfigAddress));
    WriteLog(QStringLiteral("sGameAddress %1").arg(info.sGameAddress));
    WriteLog(QStringLiteral("Promoter %1").arg(info.Promoter));
    WriteLog(QStringLiteral("appid %1").arg(info.appid));
    return true;
}

// The throwing form of ReadRecord, used by every reader that needs the record or the variant.
TExeInfo DataFile::requireRecord()
{
    TExeInfo info;
    QString error;
    if (!ReadRecord(info, &error))
        throw ZelError(error);
    return info;
}

QByteArray DataFile::OpenSkin()
{
    const TExeInfo info = requireRecord();
    const std::unique_ptr<QIODevice> device = requireDevice();
    // The device is fresh, so the read starts at offset 0, where the skin begins.
    if (info.nSkinSize <= 0)
        return device->readAll();
    // The size comes from the file itself: a lying one must not decide how much is allocated.
    const qint64 available = device->size() - kTailSize;
    if (info.nSkinSize > available)
        throw ZelError(QStringLiteral("the data file %1 is damaged: its record gives a skin of %2 bytes, "
                                      "but only %3 bytes precede the configuration block")
                           .arg(m_path)
                           .arg(info.nSkinSize)
                           .arg(available));
    const QByteArray skin = device->read(info.nSkinSize);
    if (skin.size() != info.nSkinSize)
        throw ZelError(QStringLiteral("cannot read the data file %1: %2").arg(m_path, device->errorString()));
    return skin;
}

// The whole inflated stream is collected before parsing, since ReadComponentStream takes it in one
// piece.
FormObject DataFile::ReadSkin(QByteArrayView skin)
{
    if (!m_variant)
        requireRecord();
    QByteArray inflated;
    decipherAndInflate(skin, *m_variant, [&](QByteArrayView piece) { inflated.append(piece); });
    return ReadComponentStream(inflated);
}

// error must not be null. An inflation failure is kept in *error and the part inflated so far is
// still parsed; the parser's message is used only when inflation raised none.
FormObject DataFile::ReadSkinPartial(QByteArrayView skin, QString *error)
{
    if (!m_variant)
        requireRecord();
    QByteArray inflated;
    try {
        decipherAndInflate(skin, *m_variant, [&](QByteArrayView piece) { inflated.append(piece); });
    } catch (const ZelError &e) {
        *error = e.message();
    }
    QString readError;
    FormObject root = ReadComponentStreamPartial(inflated, &readError);
    if (error->isEmpty())
        *error = readError;
    return root;
}

qint64 DataFile::EmbeddedSectionStart()
{
    const TExeInfo info = requireRecord();
    // Added in 64-bit so two large qint32 sizes cannot overflow: 5000 + 16 → 5016.
    return qint64(info.nSkinSize) + qint64(info.nExtraSize);
}

EmbeddedFileReader DataFile::EmbeddedFiles()
{
    const qint64 start = EmbeddedSectionStart();
    std::unique_ptr<QIODevice> device = requireDevice();
    // The section ends where the configuration block starts; the reader's constructor checks the
    // range against the file.
    const qint64 end = device->size() - kTailSize;
    return EmbeddedFileReader(std::move(device), start, end);
}

} // namespace zel
