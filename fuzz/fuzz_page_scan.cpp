// Arbitrary text as the net-disk and album pages: every scanner returns, and the addresses it
// hands on have lost the backslashes it promises to remove.
#include "platform/AnsiCodec.h"
#include "update/PageScan.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page =
        zel::AnsiCodec::toUnicode(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    zel::BaiduDownloadLink(page);
    zel::Cloud360ShareIds(page);
    zel::AlbumSignature(page);
    if (zel::Cloud360DownloadUrl(page).contains(u'\\'))
        std::abort();
    const QList<zel::AlbumPicture> pictures = zel::AlbumDetailPictures(page);
    const QList<zel::AlbumPicture> ordered = zel::AlbumOrder(pictures);
    if (ordered.size() != pictures.size())
        std::abort();
    for (const zel::AlbumPicture &picture : ordered)
        if (picture.url.contains(u'\\'))
            std::abort();
    return 0;
}
