/*
 * Pulls addresses and names out of share and album pages by plain text search between fixed
 * markers, without parsing HTML or JSON. find is the one primitive. between applies it once from
 * the page's start, while AlbumDetailPictures walks it forward, alternating the name and address
 * markers, with each search starting at the previous closing delimiter. AlbumOrder then sorts the
 * resulting list and gives equal names a shared address.
 */
#include "update/PageScan.h"

#include <algorithm>
#include <optional>

namespace zel {

namespace {

// The text between the first occurrence of open at or after from and the next close, with the
// position of that close in next; nullopt when either is missing.
std::optional<QString> find(const QString &text, const QString &open, const QString &close, qsizetype from,
                            qsizetype *next)
{
    const qsizetype start = text.indexOf(open, from);
    if (start < 0)
        return std::nullopt;
    const qsizetype begin = start + open.size();
    const qsizetype end = text.indexOf(close, begin);
    if (end < 0)
        return std::nullopt;
    *next = end;
    // Example: text "a[bc]d", open "[", close "]": start 1, begin 2, end 4, result "bc", next 4.
    return text.mid(begin, end - begin);
}

QString between(const QString &text, const QString &open, const QString &close)
{
    qsizetype next = 0;
    // A missing marker yields an empty string, never an error.
    return find(text, open, close, 0, &next).value_or(QString());
}

QString withoutBackslashes(QString text)
{
    return text.remove(u'\\');
}

} // namespace

QString BaiduDownloadLink(const QString &page)
{
    QString link = between(page, QStringLiteral("\\\"dlink\\\":\\\""), QStringLiteral("\""));
    link.replace(QStringLiteral("\\\\"), QString());
    if (link.endsWith(u'\\'))
        link.chop(1);
    return link;
}

Cloud360Share Cloud360ShareIds(const QString &page)
{
    return {between(page, QStringLiteral("surl : '"), QStringLiteral("',")),
            between(page, QStringLiteral("nid : '"), QStringLiteral("',"))};
}

QString Cloud360DownloadUrl(const QString &answer)
{
    return withoutBackslashes(between(answer, QStringLiteral("downloadurl\":\""), QStringLiteral("\"")));
}

QString AlbumSignature(const QString &page)
{
    return between(page, QStringLiteral("picSign: '"), QStringLiteral("'"));
}

QList<AlbumPicture> AlbumDetailPictures(const QString &page)
{
    static const QString nameMarker = QStringLiteral("\"picture_name\":\"");
    static const QString urlMarker = QStringLiteral("\"img_src_ac\":\"");
    static const QString quote = QStringLiteral("\"");
    QList<AlbumPicture> pictures;
    qsizetype names = 0;
    qsizetype urls = 0;
    for (qsizetype at = 0;;) {
        qsizetype next = 0;
        const std::optional<QString> name = find(page, nameMarker, quote, at, &next);
        if (!name)
            break;
        ++names;
        // at moves to the close of each value, so the next search begins after it and never finds
        // the same marker again.
        at = next;
        const std::optional<QString> url = find(page, urlMarker, quote, at, &next);
        if (!url)
            break;
        ++urls;
        at = next;
        pictures.append({*name, withoutBackslashes(*url)});
    }
    // The counts differ only when a name had no address after it; the list is then dropped instead
    // of being returned half-paired.
    if (names != urls)
        return {};
    return pictures;
}

QList<AlbumPicture> AlbumOrder(QList<AlbumPicture> pictures)
{
    // stable_sort keeps page order among equal names, so the first of each group is the first in
    // page order.
    std::stable_sort(pictures.begin(), pictures.end(), [](const AlbumPicture &a, const AlbumPicture &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    for (qsizetype i = 1; i < pictures.size(); ++i)
        if (pictures[i].name.compare(pictures[i - 1].name, Qt::CaseInsensitive) == 0)
            pictures[i].url = pictures[i - 1].url;
    return pictures;
}

} // namespace zel
