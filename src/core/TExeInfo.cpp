/*
 * Converts the configuration record to and from TExeInfo by walking one table of fields. Each row
 * gives an offset and either a text member pointer with its capacity or an integer member pointer.
 * FromRecord and ToRecord apply each row through ShortString or little-endian 32-bit access.
 */
#include "core/TExeInfo.h"

#include "core/ShortString.h"

#include <QtEndian>

namespace zel {

namespace {

// Each row sets exactly one of the two member pointers. A text field takes one length byte plus
// capacity bytes, so sTitle spans offsets 101 to 201. An integer takes four bytes.
constexpr TExeInfoField kFields[] = {
    {"sTitle", 101, 100, &TExeInfo::sTitle, nullptr},
    {"ServerListURL", 202, 255, &TExeInfo::ServerListURL, nullptr},
    {"ServerListURL2", 458, 255, &TExeInfo::ServerListURL2, nullptr},
    {"ServerListURL3", 714, 255, &TExeInfo::ServerListURL3, nullptr},
    {"nSkinSize", 972, 0, nullptr, &TExeInfo::nSkinSize},
    {"nExtraSize", 976, 0, nullptr, &TExeInfo::nExtraSize},
    {"sAppName", 980, 20, &TExeInfo::sAppName, nullptr},
    {"sHomePage", 1001, 100, &TExeInfo::sHomePage, nullptr},
    {"sConfigAddress", 1102, 100, &TExeInfo::sConfigAddress, nullptr},
    {"sGameAddress", 1203, 100, &TExeInfo::sGameAddress, nullptr},
    {"sAppKey", 1304, 100, &TExeInfo::sAppKey, nullptr},
    {"Promoter", 1408, 0, nullptr, &TExeInfo::Promoter},
    {"appid", 1412, 0, nullptr, &TExeInfo::appid},
    {"sGameId", 1416, 20, &TExeInfo::sGameId, nullptr},
    {"sUpdateUrl", 1437, 255, &TExeInfo::sUpdateUrl, nullptr},
};

} // namespace

std::span<const TExeInfoField> TExeInfoFields()
{
    return kFields;
}

TExeInfo TExeInfo::FromRecord(QByteArrayView record)
{
    Q_ASSERT(record.size() >= kSize);
    TExeInfo info;
    for (const TExeInfoField &f : kFields) {
        if (f.text)
            info.*f.text = ReadShortString(record, f.offset, f.capacity);
        else
            info.*f.integer = qFromLittleEndian<qint32>(record.data() + f.offset);
    }
    return info;
}

QByteArray TExeInfo::ToRecord() const
{
    // The record starts zero-filled, so bytes no field covers come out as zero. The first text
    // field that does not fit throws, and no record is returned.
    QByteArray record(kSize, '\0');
    for (const TExeInfoField &f : kFields) {
        if (f.text)
            WriteShortString(record, f.offset, f.capacity, this->*f.text, QString::fromLatin1(f.name));
        else
            qToLittleEndian(this->*f.integer, record.data() + f.offset);
    }
    return record;
}

} // namespace zel
