/*
 * Finds the game's server catalogue in two stages. CheckServerInfo reads the data file's record.
 * If the first address is empty or "local", it fills a fixed local test list instead. Otherwise it
 * tries up to three mod-document addresses in turn with FetchModInfo. Each fetched document goes
 * to ModInfoReceived, which reloads the TServerInfo root, stores the game id, creates the SDK
 * client and starts DownLoadSrvList. The server list is fetched on a short-lived QThread, and its
 * result is queued back to the main thread. There serverListArrived loads the list, copies display
 * options into Globals, arms the connect timer and emits serverListFinished.
 */
#include "catalogue/CatalogueRetrieval.h"

#include "catalogue/HttpFetch.h"
#include "catalogue/JsonValues.h"
#include "core/Log.h"
#include "core/ZelError.h"
#include "platform/AnsiCodec.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>

namespace zel {

namespace {

// Gives a local timestamp for log lines, e.g. "2024-01-31 09:05:07" for that moment.
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The text of a server list answer with its line breaks made CR LF, ending with one.
QString serverListText(const HttpFetched &f)
{
    // The text is split on CR LF, CR or LF. One trailing empty piece is then dropped. For example,
    // "a\nb\n" gives ["a","b",""], which becomes "a\r\nb\r\n". Empty text gives [""], which
    // becomes an empty list and returns an empty string.
    const QString text = DeclaredText(f);
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

CatalogueRetrieval::CatalogueRetrieval(TServerInfo &root, Globals &globals, CatalogueHost &host,
                                       CatalogueBounds bounds)
    : m_root(root), m_globals(globals), m_host(host), m_bounds(bounds)
{}

CatalogueRetrieval::~CatalogueRetrieval() = default;

bool CatalogueRetrieval::CheckServerInfo()
{
    WriteLog(QStringLiteral("%1 开始获取 Mod 列表").arg(now()));
    WriteLog(QStringLiteral("CheckServerInfo 3"));
    const TExeInfo record = m_host.ReadRecord();
    WriteLog(QStringLiteral("CheckServerInfo 5"));
    WriteLog(QStringLiteral("AExecutableStructure.ServerListURL(%1)").arg(record.ServerListURL));
    WriteLog(QStringLiteral("AExecutableStructure.ServerListURL2(%1)").arg(record.ServerListURL2));
    WriteLog(QStringLiteral("AExecutableStructure.ServerListURL3(%1)").arg(record.ServerListURL3));
    // This path returns true without any network access. No server list download starts, so
    // serverListFinished is not emitted.
    if (record.ServerListURL.isEmpty() || record.ServerListURL == u"local") {
        localTestMode();
        return true;
    }
    // An address that is empty fails at once, which moves straight on to the next fallback.
    if (!FetchModInfo(record.ServerListURL)) {
        m_host.Print(mtNormal, QStringLiteral("获取主服务器列表信息失败,正在尝试获取1号备用列表"));
        if (!FetchModInfo(record.ServerListURL2)) {
            m_host.Print(mtNormal, QStringLiteral("获取1号备用服务器列表信息失败,正在尝试获取2号备用列表"));
            if (!FetchModInfo(record.ServerListURL3))
                m_host.Print(mtNormal, QStringLiteral("无法获取服务器列表..."));
        }
    }
    // This judges only the mod document's server list address as it stands after the attempts. The
    // list itself arrives later, through serverListFinished.
    if (m_root.Modinfo.ServerLstUrl().isEmpty()) {
        m_host.Print(mtError, QStringLiteral("获取登陆器列表失败..."));
        return false;
    }
    WriteLog(QStringLiteral("登陆器列表 %1").arg(m_root.Modinfo.ServerLstUrl()));
    m_host.Print(mtNormal, QStringLiteral("更新登陆器列表完成..."));
    return true;
}

void CatalogueRetrieval::localTestMode()
{
    WriteLog(QStringLiteral("CheckServerInfo 7"));
    m_root.SetResFolder(QStringLiteral("ZelResource\\"));
    for (const char *host : {"127.0.0.1", "192.168.0.1", "192.168.1.1"}) {
        TServerItem &item = m_root.ServerList.Add();
        item.GroupName = QStringLiteral("本地测试");
        item.Port = 7000;
        item.ImageIndex = 1;
        item.Host = QString::fromLatin1(host);
        item.DisplayName = QStringLiteral("本地测试(%1:7000)").arg(item.Host);
    }
    // Settings are read before the view is filled, in the same order as LoadServerListText.
    m_host.ReadSettings();
    m_host.FillView();
}

bool CatalogueRetrieval::FetchModInfo(const QString &address)
{
    if (address.isEmpty())
        return false;
    // The manager lives only for this call. FetchBlocking returns after the answer arrives or the
    // transfer stalls.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0"));
    request.setRawHeader("Accept", "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    request.setRawHeader("Pragma", "no-cache");
    WriteLog(QStringLiteral("%1 请求 Mod 列表").arg(now()));
    const HttpFetched answer = FetchBlocking(manager, request, m_bounds.modInfoStallMs);
    // A failed answer returns false, so CheckServerInfo tries the next address.
    if (!answer.ok)
        return false;
    // A ZelError from ModInfoReceived also counts as failure, so the next address is tried. By
    // then m_root has already been cleared.
    try {
        WriteLog(QStringLiteral("%1 处理 Mod 列表").arg(now()));
        ModInfoReceived(answer.body);
    } catch (const ZelError &) {
        return false;
    }
    WriteLog(QStringLiteral("%1 读取 Mod 列表").arg(now()));
    return true;
}

void CatalogueRetrieval::ModInfoReceived(const QByteArray &body)
{
    // Clearing first keeps servers from an earlier attempt from piling up in ServerList. The body
    // is decoded through the ANSI code page whatever charset it declares.
    m_root.Clear();
    m_root.LoadModInfoFromJSONString(AnsiCodec::toUnicode(body));
    const QString gameId = m_root.Modinfo.GameID();
    // The stored game id keeps at most 20 characters. The SDK receives its decimal value, or 0
    // when there is none, e.g. "1005" gives 1005 and "abc" gives 0.
    m_globals.g_ExeInfo.sGameId = gameId.left(20);
    m_host.CreateGameSdk(m_globals.g_ExeInfo.appid, m_globals.g_ExeInfo.sAppKey,
                         DecimalInt(gameId).value_or(0), m_globals.g_ExeInfo.Promoter);
    WriteLog(QStringLiteral("%1 ModeInfo.ServerList: %2").arg(now(), m_root.Modinfo.ServerLstUrl()));
    // With no address nothing is downloaded, and CheckServerInfo then reports failure.
    if (m_root.Modinfo.ServerLstUrl().isEmpty()) {
        WriteLog(QStringLiteral("ModeInfo.ServerList: 无效"));
        return;
    }
    WriteLog(QStringLiteral("%1 准备下载 Server 列表").arg(now()));
    DownLoadSrvList(m_root.Modinfo.ServerLstUrl());
}

void CatalogueRetrieval::DownLoadSrvList(const QString &url)
{
    WriteLog(QStringLiteral("DownLoadSrvList %1").arg(url));
    if (url.isEmpty())
        return;
    // The worker only fetches; everything it says comes back to the main thread, where this
    // object may meanwhile have gone. Its first line lands after the retrieval's own status lines,
    // so a failed download leaves it standing.
    QPointer<CatalogueRetrieval> guard(this);
    // The stall bound is copied so the worker never reads this object. The worker touches the
    // object only through guard, on the main thread.
    const int stallMs = m_bounds.serverListStallMs;
    QThread *worker = QThread::create([guard, url, stallMs] {
        // Calls queued to qApp run on the main thread, where it is safe to check guard and use
        // m_host.
        QMetaObject::invokeMethod(
            qApp,
            [guard] {
                if (!guard)
                    return;
                guard->m_host.Print(mtNormal, QStringLiteral("开始请求服务器列表信息"));
                WriteLog(QStringLiteral("%1 请求 Server 列表").arg(now()));
            },
            Qt::QueuedConnection);
        QNetworkAccessManager manager;
        const HttpFetched answer = FetchBlocking(manager, QNetworkRequest(QUrl(url)), stallMs);
        // Decoding and line-break conversion happen on the worker, so the main thread receives
        // finished text.
        const QString text = answer.ok ? serverListText(answer) : QString();
        QMetaObject::invokeMethod(
            qApp,
            [guard, answer, text] {
                if (guard)
                    guard->serverListArrived(answer.ok, text, answer.error);
            },
            Qt::QueuedConnection);
    });
    // The QThread object deletes itself once its run has ended.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void CatalogueRetrieval::serverListArrived(bool ok, const QString &text, const QString &error)
{
    bool loaded = false;
    try {
        // A failed download is turned into a ZelError, so it shares the logging path with load
        // failures.
        if (!ok)
            throw ZelError(error);
        WriteLog(QStringLiteral("%1 读取 Server 列表").arg(now()));
        LoadServerListText(text);
        m_host.Print(mtNormal, QStringLiteral("服务器列表信息获取完毕"));
        loaded = true;
    } catch (const ZelError &e) {
        WriteLog(QStringLiteral("%1, 原因:%2").arg(QStringLiteral("下载服务器列表信息失败"), e.message()));
    }
    // The connect timer is armed and the signal emitted whether or not the list loaded.
    m_host.ArmConnectTimer();
    Q_EMIT serverListFinished(loaded);
}

void CatalogueRetrieval::LoadServerListText(const QString &text)
{
    WriteLog(QStringLiteral("%1 载入服务器信息-字符串").arg(now()));
    m_root.LoadServerListFromJSONString(text, [this] { return m_host.PublicIp(); });
    m_globals.g_bFullScreen = m_root.FullScreen;
    m_globals.g_bVBlank = m_root.VBlank;
    m_globals.g_bDo3D = m_root.Do3D;
    // A true ClassicsUI clears g_bNoClassicUI. A false one leaves the global as it was.
    if (m_root.ClassicsUI)
        m_globals.g_bNoClassicUI = false;
    // Any other DisplaySize leaves the window size unchanged.
    if (m_root.DisplaySize == ds1024) {
        m_globals.g_nWindowWidth = 1024;
        m_globals.g_nWindowHeight = 768;
    } else if (m_root.DisplaySize == ds800) {
        m_globals.g_nWindowWidth = 800;
        m_globals.g_nWindowHeight = 600;
    }
    m_host.ReadSettings();
    m_host.FillView();
}

} // namespace zel
