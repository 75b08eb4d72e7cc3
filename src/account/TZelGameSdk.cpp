/*
 * Client for the account web API. Each User_ call lists its members; request puts them into an
 * ordered JSON object, adds an HMAC-SHA1 "sign" computed over SignString, and posts the result.
 * HttpPostJson sets the headers and timeouts and runBlocking waits in a local event loop until the
 * reply is whole or the deadline aborts it; only a whole answer yields text. GetIp runs its GET
 * through the same runBlocking and caches the first address it reads from an IP-echo page.
 */
#include "account/TZelGameSdk.h"

#include "core/Digest.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <variant>

namespace zel {

using json = nlohmann::ordered_json;

// A QString value becomes a JSON string and a qint64 becomes a JSON number. That changes the
// posted body, but not the sign string when the digits are the same.
struct TZelGameSdk::Member {
    const char *name;
    std::variant<QString, qint64> value;
};

namespace {

// The network gave up (or was stopped) before the answer was whole. The codes from 201 up
// describe an HTTP status, whose body is an answer like any other.
bool isTransportError(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
           || error == QNetworkReply::ProtocolFailure;
}

// Trailing slashes are stripped before the path is appended, so "a//" with "/api/user/login" gives
// "a/api/user/login".
QString joinUrl(QString base, const char *path)
{
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QLatin1String(path);
}

} // namespace

TZelGameSdk::TZelGameSdk(int nAppid, const QString &sAppkey, int nGameId, int nPromoteID,
                         const Deployment &deployment, const Timeouts &timeouts)
    : m_nAppId(nAppid), m_sAppKey(sAppkey), m_nGameId(nGameId), m_npromoteid(nPromoteID),
      m_deployment(deployment), m_timeouts(timeouts), m_Http(std::make_unique<QNetworkAccessManager>())
{}

TZelGameSdk::TZelGameSdk(int nAppid, const QString &sAppkey, int nGameId, int nPromoteID,
                         const Deployment &deployment)
    : TZelGameSdk(nAppid, sAppkey, nGameId, nPromoteID, deployment, Timeouts{})
{}

// Defined here, where QNetworkAccessManager is complete, because the unique_ptr must see the full
// type to delete it.
TZelGameSdk::~TZelGameSdk() = default;

// ordered_json keeps the members in the order they were written. Strings enter the sign string
// unquoted and everything else as its JSON dump, so {"appid":7,"device_id":"x"} gives
// "appid=7&device_id=x". The stable sort keeps names that differ only in case in their document
// order.
QString TZelGameSdk::SignString(const QByteArray &jsonObject)
{
    const json object = json::parse(jsonObject.toStdString());
    QList<QPair<QString, QString>> members;
    for (const auto &[key, value] : object.items()) {
        const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                               : QString::fromStdString(value.dump());
        members.append({QString::fromStdString(key), text});
    }
    std::stable_sort(members.begin(), members.end(), [](const auto &a, const auto &b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    QStringList parts;
    for (const auto &[name, value] : members)
        parts << name + u'=' + value;
    return parts.join(u'&');
}

QString TZelGameSdk::BuildSign(const QByteArray &jsonObject) const
{
    return HmacSha1Hex(m_sAppKey.toUtf8(), SignString(jsonObject).toUtf8());
}

QString TZelGameSdk::request(const char *path, const QList<Member> &members, const QString &token)
{
    json object = json::object();
    for (const Member &m : members) {
        if (const auto *text = std::get_if<QString>(&m.value))
            object[m.name] = text->toStdString();
        else
            object[m.name] = std::get<qint64>(m.value);
    }
    // The sign covers the object without "sign"; that member is added last, and the body is dumped
    // again to include it.
    const QByteArray unsigned_ = QByteArray::fromStdString(object.dump());
    object["sign"] = BuildSign(unsigned_).toStdString();
    return HttpPostJson(joinUrl(m_deployment.accountApi, path), QByteArray::fromStdString(object.dump()),
                        token);
}

QString TZelGameSdk::User_login(const QString &sUserName, const QString &sPassWord, const QString &sDevice_id)
{
    // promote_id is sent as a string while appid and game_id are numbers. The trimmed texts are
    // what is both signed and sent.
    return request("/api/user/login", {{"appid", qint64(m_nAppId)},
                                       {"device_id", sDevice_id},
                                       {"game_id", qint64(m_nGameId)},
                                       {"password", sPassWord.trimmed()},
                                       {"promote_id", QString::number(m_npromoteid)},
                                       {"username", sUserName.trimmed()}});
}

QString TZelGameSdk::User_sendsms(const QString &sPhone)
{
    return request(
        "/api/user/sendsms",
        {{"appid", qint64(m_nAppId)}, {"game_id", qint64(m_nGameId)}, {"phone", sPhone.trimmed()}});
}

QString TZelGameSdk::User_PhoneReg(const QString &sPhone, int nCode, const QString &sQuestion,
                                   const QString &sAnsWer)
{
    return request("/api/user/phoneReg", {{"answer", sAnsWer.trimmed()},
                                          {"appid", qint64(m_nAppId)},
                                          {"code", qint64(nCode)},
                                          {"game_id", qint64(m_nGameId)},
                                          {"phone", sPhone.trimmed()},
                                          {"question", sQuestion.trimmed()}});
}

QString TZelGameSdk::User_PhoneLogin(const QString &sPhone, int nCode)
{
    return request("/api/user/phoneLogin", {{"appid", qint64(m_nAppId)},
                                            {"code", qint64(nCode)},
                                            {"game_id", qint64(m_nGameId)},
                                            {"phone", sPhone.trimmed()}});
}

QString TZelGameSdk::User_Identification(const QString &sName, const QString &sIdCard, const QString &X_Token)
{
    return request("/api/user/identification",
                   {{"appid", qint64(m_nAppId)},
                    {"game_id", qint64(m_nGameId)},
                    {"idcard", sIdCard.trimmed()},
                    {"name", sName.trimmed()}},
                   X_Token);
}

QString TZelGameSdk::User_SmallLogin(const QString &sUid, const QString &sSmallId, const QString &X_Token)
{
    return request("/api/user/smallLogin",
                   {{"appid", qint64(m_nAppId)},
                    {"game_id", qint64(m_nGameId)},
                    {"small_id", sSmallId.trimmed()},
                    {"uid", sUid.trimmed()}},
                   X_Token);
}

QByteArray TZelGameSdk::runBlocking(QNetworkRequest &request, const QByteArray *postBody, int totalMs,
                                    int *status)
{
    QNetworkReply *reply = postBody ? m_Http->post(request, *postBody) : m_Http->get(request);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // On timeout, abort ends the reply, which then emits finished and ends the loop just as a
    // normal completion does.
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(totalMs);
    // exec is skipped for a reply that has already finished, because finished would not come again
    // to quit the loop.
    if (!reply->isFinished())
        loop.exec();
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    QByteArray body = reply->readAll();
    // When an error status and a dropped connection come together the reply reports either, so
    // the length the server announced decides as well.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // For example, if the server announced Content-Length 120 but only 80 bytes arrived, the
    // status becomes 0 and the body is dropped.
    const bool whole =
        !isTransportError(reply->error()) && (!announced.isValid() || announced.toLongLong() == body.size());
    *status = code.isValid() && whole ? code.toInt() : 0;
    if (*status == 0)
        body.clear();
    // The manager owns the reply; deleteLater frees it once control returns to an event loop.
    reply->deleteLater();
    return body;
}

QString TZelGameSdk::HttpPostJson(const QString &address, const QByteArray &body, const QString &token)
{
    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("X-Token", token.toUtf8());
    // With manual redirects, a 3xx comes back as the answer itself, with its own body.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // No progress for as long as a connection may take ends the request; so does the sum of all
    // the phases' bounds.
    request.setTransferTimeout(std::max(m_timeouts.connectMs, m_timeouts.receiveMs));
    // With the default Timeouts this is 10000 + 10000 + 5000 + 5000 = 30000 ms, while the transfer
    // timeout above is 10000 ms.
    const int total = m_timeouts.resolveMs + m_timeouts.connectMs + m_timeouts.sendMs + m_timeouts.receiveMs;
    int status = 0;
    const QByteArray answer = runBlocking(request, &body, total, &status);
    // A whole answer with an empty body also yields empty text, the same as no answer.
    return status != 0 ? QString::fromUtf8(answer) : QString();
}

QString TZelGameSdk::GetIp()
{
    // Only a non-empty address is cached, so a failed lookup is tried again on the next call.
    if (!m_sIP.isEmpty())
        return m_sIP;
    QNetworkRequest request{QUrl(joinUrl(m_deployment.ipEcho, "/static/customercare/yourIP.asp"))};
    request.setTransferTimeout(m_timeouts.ipEchoMs);
    int status = 0;
    // With the defaults the page gets 3000 ms without progress and 6000 ms in all.
    const QString page = QString::fromUtf8(runBlocking(request, nullptr, 2 * m_timeouts.ipEchoMs, &status));
    const qsizetype open = page.indexOf(QStringLiteral("<h2>"));
    const qsizetype close = page.indexOf(QStringLiteral("</h2>"));
    // An error page has headings too.
    if (status >= 200 && status < 300 && open >= 0 && close > open)
        m_sIP = page.mid(open + 4, close - open - 4).trimmed();
    return m_sIP;
}

} // namespace zel
