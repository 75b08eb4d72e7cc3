/*
 * Pushes the launcher's download limit and proxy choice into process-wide state, namely the shared
 * transfer budget and Qt's proxy settings, and logs one summary line.
 */
#include "shell/NetworkSettings.h"

#include "core/Log.h"
#include "update/TransferBudget.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>

namespace zel {

namespace {

void UseProxy(const QNetworkProxy &proxy)
{
    // System configuration is switched off first, since while it is on Qt's system proxy factory
    // decides the proxy instead of the application proxy.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(proxy);
}

} // namespace

void ApplyNetworkSettings(const Globals &globals)
{
    // The limit is in KB/s and is widened before the multiplication, so large values cannot
    // overflow int; 512 becomes 524288.
    TransferBudget::Shared().SetLimit(qint64(globals.g_nDownloadLimit) * 1024);
    const QString limit = globals.g_nDownloadLimit == 0
                              ? QStringLiteral("下载不限速")
                              : QStringLiteral("下载限速 %1 KB/s").arg(globals.g_nDownloadLimit);
    // Built only for the log line; just the two manual modes append it.
    const QString address = QStringLiteral("%1:%2").arg(globals.g_sProxyHost).arg(globals.g_nProxyPort);
    QString proxy;
    switch (globals.g_nProxyMode) {
    case ProxyMode::System:
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        proxy = QStringLiteral("系统代理");
        break;
    case ProxyMode::None:
        UseProxy(QNetworkProxy::NoProxy);
        proxy = QStringLiteral("不使用代理");
        break;
    case ProxyMode::Http:
        UseProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, globals.g_sProxyHost, quint16(globals.g_nProxyPort)));
        proxy = QStringLiteral("HTTP 代理 ") + address;
        break;
    case ProxyMode::Socks5:
        UseProxy(
            QNetworkProxy(QNetworkProxy::Socks5Proxy, globals.g_sProxyHost, quint16(globals.g_nProxyPort)));
        proxy = QStringLiteral("SOCKS5 代理 ") + address;
        break;
    }
    WriteLog(QStringLiteral("网络设置：%1，%2").arg(limit, proxy));
}

} // namespace zel
