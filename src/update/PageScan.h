#pragma once

#include <QList>
#include <QString>

namespace zel {

// Scanners of the pages the net-disk and album backends read to find the real file addresses.
// Each takes the page as text and never fails: a page without its markers gives empty results.

// The Baidu share page's download link: the text after \"dlink\":\" up to the next double quote,
// every doubled backslash removed. The page is JavaScript holding escaped JSON, so the backslash
// that escapes the closing quote is not part of the address either.
QString BaiduDownloadLink(const QString &page);

struct Cloud360Share {
    QString shortUrl;
    QString nodeId;
};
// The 360 share page's short address ("surl : '") and node id ("nid : '"), each ending at "',".
Cloud360Share Cloud360ShareIds(const QString &page);
// The 360 download endpoint's answer: the text after downloadurl":" up to the next double quote,
// every backslash removed.
QString Cloud360DownloadUrl(const QString &answer);

// The album page's picture signature: the text between "picSign: '" and the next "'".
QString AlbumSignature(const QString &page);

struct AlbumPicture {
    QString name;
    QString url;
};
// The album detail page's pictures in page order: each "picture_name":" value followed by the
// next "img_src_ac":" value, backslashes removed from the address. Scanning stops when either
// marker is missing; a page that names more pictures than addresses gives none.
QList<AlbumPicture> AlbumDetailPictures(const QString &page);
// Pictures in the order their payloads join: by name without regard to letter case; pictures of
// equal names all take the address of the first of them.
QList<AlbumPicture> AlbumOrder(QList<AlbumPicture> pictures);

} // namespace zel
