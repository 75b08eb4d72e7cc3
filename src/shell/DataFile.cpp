#include "shell/DataFile.h"

#include "core/FormStream.h"
#include "core/Log.h"
#include "core/ZelError.h"
#include "core/Zlib.h"

#include <QFileInfo>

namespace zel {

const QString DataFile::kInnerPassPhrase = QStringLiteral("3B9E2A6C-F104-4D7B-9E35-C8A06B1D27F4");
const QString DataFile::kOuterPassPhrase = QStringLiteral("E6A1F7B2-93D5-4C8A-B16E-7D2F0A94C3E5");
const QString DataFile::kSkinPassPhrase = QStringLiteral("A7D41C9E-6B28-4F53-8C0A-1E5B9D3F62A8");

namespace {

using Variant = CryptoPack::KeyVariant;

QByteArray decipherRecord(const QByteArray &block, Variant variant)
{
    CryptoPack outer(DataFile::kOuterPassPhrase, variant);
    CryptoPack inner(DataFile::kInnerPassPhrase, variant);
    return inner.decipher(outer.decipher(block));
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
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0 && !(flg & 0x20) && btype != 3;
}

// Streams a skin through deciphering and inflating; the sink sees the inflated bytes.
void decipherAndInflate(QByteArrayView skin, Variant variant, const ZlibInflater::Sink &sink)
{
    CryptoPack pack(DataFile::kSkinPassPhrase, variant);
    CryptoPackDecipherStream decipher(pack, skin.size());
    ZlibInflater inflater(sink, DataFile::kMaxSkinSize);
    constexpr qsizetype kChunk = 256 * 1024;
    for (qsizetype at = 0; at < skin.size(); at += kChunk)
        inflater.feed(decipher.update(skin.sliced(at, std::min(kChunk, skin.size() - at))));
    inflater.feed(decipher.finish());
    if (!inflater.finished())
        throw ZelError(QStringLiteral("the skin stream is not a complete zlib stream"));
}

} // namespace

QString DataFileName(const QString &exePath)
{
    QString name = exePath;
    name.replace(QStringLiteral("exe"), QStringLiteral("dat"));
    if (!QFileInfo(exePath).fileName().contains(QStringLiteral("exe")))
        name += QStringLiteral(".dat");
    return name;
}

DataFile::DataFile(const QString &path) : m_path(path) {}

Variant DataFile::detectVariant(QFile &file, qint64 size, const QByteArray &block)
{
    QList<std::pair<Variant, qint64>> plausible; // with the skin size that variant's record gives
    for (Variant variant : {Variant::Ansi, Variant::Utf16}) {
        const qint64 skinSize = TExeInfo::FromRecord(decipherRecord(block, variant)).nSkinSize;
        if (skinSize <= CryptoPack::kBlock || skinSize > size)
            continue;
        if (!file.seek(0))
            continue;
        const QByteArray head = file.read(std::min<qint64>(skinSize, 64));
        CryptoPack pack(kSkinPassPhrase, variant);
        CryptoPackDecipherStream decipher(pack, skinSize);
        QByteArray plain = decipher.update(head);
        if (head.size() == skinSize)
            plain += decipher.finish();
        if (startsLikeZlib(plain))
            plausible.append({variant, skinSize});
    }
    // The wrong key passes the quick look about once in a thousand files; only then does the
    // whole skin decide.
    if (plausible.size() == 2) {
        for (const auto &[variant, skinSize] : plausible) {
            file.seek(0);
            try {
                decipherAndInflate(file.read(skinSize), variant, [](QByteArrayView) {});
                return variant;
            } catch (const ZelError &) {
            }
        }
    }
    return plausible.isEmpty() ? Variant::Ansi : plausible.first().first;
}

bool DataFile::ReadRecord(TExeInfo &info, QString *error)
{
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("cannot open the data file %1: %2").arg(m_path, file.errorString()));
    const qint64 size = file.size();
    if (size < kTailSize)
        return failed(QStringLiteral("the data file %1 has %2 bytes; at least %3 are needed")
                          .arg(m_path)
                          .arg(size)
                          .arg(kTailSize));
    if (!file.seek(size - kTailSize))
        return failed(QStringLiteral("cannot seek in the data file %1").arg(m_path));
    const QByteArray block = file.read(kBlockSize);
    if (block.size() != kBlockSize)
        return failed(QStringLiteral("cannot read the data file %1: %2").arg(m_path, file.errorString()));
    try {
        if (!m_variant)
            m_variant = detectVariant(file, size, block);
        const QByteArray record = decipherRecord(block, *m_variant);
        if (record.size() != TExeInfo::kSize)
            return failed(QStringLiteral("the configuration block of %1 is damaged").arg(m_path));
        info = TExeInfo::FromRecord(record);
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
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw ZelError(QStringLiteral("cannot open the data file %1: %2").arg(m_path, file.errorString()));
    return info.nSkinSize > 0 ? file.read(info.nSkinSize) : file.readAll();
}

FormObject DataFile::ReadSkin(QByteArrayView skin)
{
    if (!m_variant)
        requireRecord();
    QByteArray inflated;
    decipherAndInflate(skin, *m_variant, [&](QByteArrayView piece) { inflated.append(piece); });
    return ReadComponentStream(inflated);
}

qint64 DataFile::EmbeddedSectionStart()
{
    const TExeInfo info = requireRecord();
    return qint64(info.nSkinSize) + qint64(info.nExtraSize);
}

EmbeddedFileReader DataFile::EmbeddedFiles()
{
    const qint64 start = EmbeddedSectionStart();
    return EmbeddedFileReader(m_path, start, QFileInfo(m_path).size() - kTailSize);
}

} // namespace zel
