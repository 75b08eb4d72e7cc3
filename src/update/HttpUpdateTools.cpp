#include "update/HttpUpdateTools.h"

#include "core/Log.h"
#include "update/HttpTransfer.h"
#include "update/PageScan.h"

#include <QFile>
#include <QUrlQuery>

namespace zel {

namespace {

// A link that is not an http or https address leaves the item unresolved.
bool followed(const QString &link, const TUpdateItem &item)
{
    if (link.isEmpty())
        return false;
    if (IsWebLink(link))
        return true;
    WriteLog(QStringLiteral("update item %1: the share page's link is not an http or https address")
                 .arg(item.FileName));
    return false;
}

} // namespace

THttpUpdateTool::THttpUpdateTool(TUpdateItem &item, const ToolServices &services)
    : TUpdateTool(item, services), m_address(item.Url)
{}

bool THttpUpdateTool::DoDownload()
{
    FPosition = 0;
    const std::unique_ptr<QFile> file = openTempFile();
    if (!file)
        return false;
    const HttpTransfer t = WithRetries(m_services.retry, FUpdateItem.FileName, [&] {
        // Each attempt writes the file from its start.
        FPosition = 0;
        file->resize(0);
        file->seek(0);
        return DownloadInto(m_network, QUrl(m_address), *file, m_services.stallMs, [this](qint64 all, qint64 position) {
            FAllSize = all;
            FPosition = position;
            if (OnProgress)
                OnProgress(FUpdateItem, FAllSize, FPosition);
        });
    });
    file->close();
    return accept(t.complete, t.received, t.md5, t.error);
}

void TBAIDUStoreUpdateTool::Prepare()
{
    const TextPage page = FetchPage(m_network, QUrl(FUpdateItem.Url), m_services.stallMs);
    const QString link = page.ok ? BaiduDownloadLink(page.text) : QString();
    if (!followed(link, FUpdateItem))
        return;
    FUpdateItem.Url = link;
    m_address = link;
    FURLChecked = true;
}

bool TBAIDUStoreUpdateTool::DoDownload()
{
    if (!FURLChecked) {
        print(FUpdateItem.FileName + QStringLiteral("下载失败"));
        return false;
    }
    return THttpUpdateTool::DoDownload();
}

void T360StoreUpdateTool::Prepare()
{
    const TextPage page = FetchPage(m_network, QUrl(FUpdateItem.Url), m_services.stallMs);
    if (!page.ok)
        return;
    const Cloud360Share share = Cloud360ShareIds(page.text);
    if (share.shortUrl.isEmpty() || share.nodeId.isEmpty())
        return;
    QUrl endpoint(m_services.netDisk360Api + QStringLiteral("/share/downloadfile"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("nid"), share.nodeId);
    query.addQueryItem(QStringLiteral("shorturl"), share.shortUrl);
    endpoint.setQuery(query);
    const TextPage answer = FetchPage(m_network, endpoint, m_services.stallMs);
    const QString address = answer.ok ? Cloud360DownloadUrl(answer.text) : QString();
    if (!followed(address, FUpdateItem))
        return;
    m_address = address;
    FURLChecked = true;
}

bool T360StoreUpdateTool::DoDownload()
{
    if (!FURLChecked) {
        print(FUpdateItem.FileName + QStringLiteral("下载失败"));
        return false;
    }
    return THttpUpdateTool::DoDownload();
}

} // namespace zel
