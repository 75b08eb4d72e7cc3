/*
 * Converts between TExeInfo and a fixed record of kSize bytes, driven by two tables of byte
 * offsets. Text fields go through ReadShortString and WriteShortString with a capacity per field.
 * Integers are 32-bit little-endian. FromRecord and ToRecord walk the same tables, so any listed
 * field round-trips, and a member that is not listed is neither read nor written.
 */
#include "shell/TExeInfo.h"

#include "core/ShortString.h"

#include <QtEndian>

namespace zel {

namespace {

// member is a pointer to member, so one loop can read or write every listed QString of a TExeInfo;
// name is passed only to WriteShortString.
struct TextField {
    const char *name;
    qsizetype offset;
    int capacity;
    QString TExeInfo::*member;
};

struct IntegerField {
    qsizetype offset;
    qint32 TExeInfo::*member;
};

constexpr TextField kTextFields[] = {
    {"sTitle", 101, 100, &TExeInfo::sTitle},
    {"ServerListURL", 202, 255, &TExeInfo::ServerListURL},
    {"ServerListURL2", 458, 255, &TExeInfo::ServerListURL2},
    {"ServerListURL3", 714, 255, &TExeInfo::ServerListURL3},
    {"sAppName", 980, 20, &TExeInfo::sAppName},
    {"sHomePage", 1001, 100, &TExeInfo::sHomePage},
    {"sConfigAddress", 1102, 100, &TExeInfo::sConfigAddress},
    {"sGameAddress", 1203, 100, &TExeInfo::sGameAddress},
    {"sAppKey", 1304, 100, &TExeInfo::sAppKey},
    {"sGameId", 1416, 20, &TExeInfo::sGameId},
    {"sUpdateUrl", 1437, 255, &TExeInfo::sUpdateUrl},
};

constexpr IntegerField kIntegerFields[] = {
    {972, &TExeInfo::nSkinSize},
    {976, &TExeInfo::nExtraSize},
    {1408, &TExeInfo::Promoter},
    {1412, &TExeInfo::appid},
};

} // namespace

// Precondition: record holds at least kSize bytes; only Q_ASSERT checks this.
TExeInfo TExeInfo::FromRecord(QByteArrayView record)
{
    Q_ASSERT(record.size() >= kSize);
    TExeInfo info;
    for (const TextField &f : kTextFields)
        info.*f.member = ReadShortString(record, f.offset, f.capacity);
    for (const IntegerField &f : kIntegerFields)
        info.*f.member = qFromLittleEndian<qint32>(record.data() + f.offset);
    return info;
}

QByteArray TExeInfo::ToRecord() const
{
    // Bytes not covered by any table entry stay zero.
    QByteArray record(kSize, '\0');
    for (const TextField &f : kTextFields)
        WriteShortString(record, f.offset, f.capacity, this->*f.member, QString::fromLatin1(f.name));
    for (const IntegerField &f : kIntegerFields)
        qToLittleEndian(this->*f.member, record.data() + f.offset);
    return record;
}

} // namespace zel
