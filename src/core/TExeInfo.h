#pragma once

#include <QByteArray>
#include <QString>

#include <span>

namespace zel {

// The data file's configuration record: 1696 bytes, short strings in the ANSI code page,
// 32-bit little-endian integers.
struct TExeInfo {
    static constexpr qsizetype kSize = 1696;

    QString sTitle;
    QString ServerListURL;
    QString ServerListURL2;
    QString ServerListURL3;
    qint32 nSkinSize = 0;
    qint32 nExtraSize = 0;
    QString sAppName;
    QString sHomePage;
    QString sConfigAddress;
    QString sGameAddress;
    QString sAppKey;
    qint32 Promoter = 0;
    qint32 appid = 0;
    QString sGameId;
    QString sUpdateUrl;

    bool operator==(const TExeInfo &) const = default;

    // record must hold kSize bytes.
    static TExeInfo FromRecord(QByteArrayView record);
    // Throws ZelError naming the field whose text does not fit.
    QByteArray ToRecord() const;
};

// The record's fields in file order: a text field has a capacity and a text member, an integer
// field an integer member.
struct TExeInfoField {
    const char *name;
    qsizetype offset;
    int capacity;
    QString TExeInfo::*text;
    qint32 TExeInfo::*integer;
};
std::span<const TExeInfoField> TExeInfoFields();

} // namespace zel
