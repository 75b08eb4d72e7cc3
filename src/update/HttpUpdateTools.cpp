/*
 * Downloads update items over HTTP, including two variants that first turn a share page into a
 * direct address. In those variants Prepare fetches the page and extracts a link, and it sets
 * m_address and FURLChecked only when that link is an http or https address. DoDownload refuses an
 * unchecked item. Otherwise it runs the shared HTTP download, which resumes a partial file,
 * reports progress through OnProgress and hands the result to accept.
 */
#include "update/HttpUpdateTools.h"

#include "core/Log.h"
#include "update/HttpTransfer.h"
#include "update/PageScan.h"
#include "update/ResumableDownload.h"

#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>

namespace zel {

namespace {

// A link that is not an http or https address leaves the item unresolved.
bool followed(const QString &link, const TUpdateItem &item)
{
    // An empty link means the page held none, and it is dropped without a log entry.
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
    // Progress restarts at zero each time DoDownload runs.
    FPosition = 0;
    const std::optional<QString> destination = prepareDestination();
    if (!destination)
        return false;
    ResumableDownload download;
    download.address = m_address;
    // Mirrors hold the catalogue's own files, not what a share page resolved to.
    if (FUpdateItem.DownKind == dkHttp)
        download.mirrors = m_services.mirrors;
    download.partPath = PartialName(*destination);
    download.what = FUpdateItem.FileName;
    download.stallMs = m_services.stallMs;
    download.retry = m_services.retry;
    download.hash = true;
    download.progress = [this](qint64 position, qint64 all) {
        FAllSize = all;
        FPosition = position;
        if (OnProgress)
            OnProgress(FUpdateItem, FAllSize, FPosition);
    };
    // continued starts true only when a resume record exists for the part file. For example, a
    // resumed file that completes but fails accept is discarded, and the loop runs once more with
    // continued false; a second rejection returns false, so there are at most two passes.
    for (bool continued = QFileInfo::exists(ResumableDownload::RecordPath(download.partPath));;) {
        const HttpTransfer t = download.Run();
        // FTempFileName is cleared for an incomplete transfer and names the part file only when
        // every byte arrived.
        FTempFileName = t.complete ? download.partPath : QString();
        if (accept(t.complete, t.received, t.md5, t.error))
            return true;
        if (t.complete)
            download.Discard();
        // A continued file that does not verify may hold bytes of another version: once more
        // from nothing.
        if (!t.complete || !continued)
            return false;
        WriteLog(QStringLiteral("update item %1: the continued download does not verify, it is fetched again")
                     .arg(FUpdateItem.FileName));
        continued = false;
    }
}

void TBAIDUStoreUpdateTool::Prepare()
{
    const TextPage page = FetchPage(m_network, QUrl(FUpdateItem.Url), m_services.stallMs);
    const QString link = page.ok ? BaiduDownloadLink(page.text) : QString();
    if (!followed(link, FUpdateItem))
        return;
    // Unlike T360StoreUpdateTool, this tool also writes the resolved link into the item's Url.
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
    // A second request to the netDisk360Api endpoint turns the node id and short URL taken from
    // the share page into the download address.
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
