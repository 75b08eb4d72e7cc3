/*
 * Serves the account API of the publisher. handle matches the path against kOperations and parses
 * the body as a JSON object. It then requires exactly the listed members, with the right JSON
 * types, plus a string "sign". That sign must equal the hex HMAC-SHA1 of signString over the other
 * members, keyed with the app key. Only then does it dispatch. State persists across calls: the
 * accounts, initial plus registered; one pending SMS code per phone until it is used; and tokens
 * mapped to usernames. So a sendsms must precede phoneReg or phoneLogin, and some login must
 * precede identification or smallLogin.
 */
#include "AccountService.h"

#include <QDate>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace zel::publisher {

namespace {

struct Operation {
    const char *path;
    QList<const char *> members; // besides "sign"
};

const Operation kOperations[] = {
    {"/api/user/login", {"appid", "device_id", "game_id", "password", "promote_id", "username"}},
    {"/api/user/sendsms", {"appid", "game_id", "phone"}},
    {"/api/user/phoneReg", {"answer", "appid", "code", "game_id", "phone", "question"}},
    {"/api/user/phoneLogin", {"appid", "code", "game_id", "phone"}},
    {"/api/user/identification", {"appid", "game_id", "idcard", "name"}},
    {"/api/user/smallLogin", {"appid", "game_id", "small_id", "uid"}},
};

// These members must be JSON integers, and every other listed member must be a string; signString
// writes the integers in decimal.
const QStringList kNumberMembers = {QStringLiteral("appid"), QStringLiteral("game_id"),
                                    QStringLiteral("code")};

// Only 400 and 403 become the HTTP status; every other code travels in the body under an HTTP 200.
// For example, answer(401, …) returns HTTP 200 with "code": 401. "data" is left out when it is
// null.
HttpResponse answer(int code, const QString &msg, const json &data = json())
{
    json body = {{"code", code}, {"msg", msg.toStdString()}};
    if (!data.is_null())
        body["data"] = data;
    return HttpResponse::json(code == 403 || code == 400 ? code : 200,
                              QByteArray::fromStdString(body.dump()));
}

// The sign string is built here, not by the launcher's code, so that a mistake on one side
// shows against the other: members ordered by name without regard to case, "name=value" joined
// by "&", texts as they are, integers in decimal.
QByteArray signString(const json &members)
{
    // Example: {"phone":"P","appid":1,"game_id":2} gives "appid=1&game_id=2&phone=P". Any member
    // that is not a string is read as a qint64.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (auto it = members.begin(); it != members.end(); ++it)
        pairs.emplace_back(it.key(),
                           it->is_string() ? it->get<std::string>() : std::to_string(it->get<qint64>()));
    // The byte is passed through unsigned char because std::tolower is undefined for negative
    // values other than EOF.
    const auto lower = [](unsigned char c) { return std::tolower(c); };
    std::sort(pairs.begin(), pairs.end(), [&](const auto &a, const auto &b) {
        return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                            [&](char x, char y) { return lower(x) < lower(y); });
    });
    QByteArray text;
    for (const auto &[name, value] : pairs) {
        if (!text.isEmpty())
            text += '&';
        text += QByteArray::fromStdString(name) + '=' + QByteArray::fromStdString(value);
    }
    return text;
}

// get<std::string> throws if the member is not a string, so it is called only on members whose
// types handle has already checked.
QString str(const json &o, const char *key)
{
    return QString::fromStdString(o[key].get<std::string>());
}

} // namespace

// Each of the first 17 characters must be an ASCII digit; QChar::isDigit alone would also accept
// other scripts' digits. The weighted sum modulo 11 then picks the required 18th character from
// the literal. For example, a sum of 22 leaves 0 and requires '1'.
bool IsValidIdCard(const QString &number)
{
    if (number.size() != 18)
        return false;
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        if (!number[i].isDigit() || number[i].unicode() > 127)
            return false;
        sum += (number[i].unicode() - u'0') * weights[i];
    }
    return number[17] == QStringLiteral("10X98765432")[sum % 11];
}

AccountService::AccountService(const QString &appKey, const QList<DemoAccount> &accounts)
    : m_appKey(appKey), m_accounts(accounts)
{}

// The pointer points into m_accounts and stays usable only until that list grows.
DemoAccount *AccountService::byName(const QString &username)
{
    for (DemoAccount &a : m_accounts)
        if (a.username == username)
            return &a;
    return nullptr;
}

DemoAccount *AccountService::byPhone(const QString &phone)
{
    // Accounts without a phone are skipped, so an empty phone never matches one.
    for (DemoAccount &a : m_accounts)
        if (!a.phone.isEmpty() && a.phone == phone)
            return &a;
    return nullptr;
}

// The code is compared as decimal text and removed only on a match. A wrong guess therefore leaves
// the issued code valid, while a right one cannot be used twice.
bool AccountService::takeCode(const QString &phone, qint64 code)
{
    const QString issued = m_smsCodes.value(phone);
    if (issued.isEmpty() || issued != QString::number(code))
        return false;
    m_smsCodes.remove(phone);
    return true;
}

HttpResponse AccountService::login(DemoAccount &account)
{
    // Id128 gives 32 hex digits without braces or dashes. The token maps back to the username for
    // later token-checked calls.
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    m_tokens.insert(token, account.username);
    json data = {{"uid", account.uid.toStdString()},
                 {"token", token.toStdString()},
                 {"age_status", account.ageStatus}};
    if (!account.ext.is_null())
        data["ext"] = account.ext;
    return answer(200, QStringLiteral("登录成功"), data);
}

HttpResponse AccountService::smallLogin(const DemoAccount &account, const QString &uid, const QString &smallId)
{
    // The uid in the request must be the logged-in account's own.
    if (uid != account.uid)
        return answer(1009, QStringLiteral("账号不符"));
    const json list = account.ext.is_object() ? account.ext.value("small_list", json::array()) : json::array();
    for (const json &item : list) {
        // Only entries of ext.small_list whose integer small_id equals the requested id in decimal
        // are accepted. The new token maps to the parent username, and the reply's uid is the
        // sub-account id.
        if (!item.is_object() || !item.contains("small_id") || !item["small_id"].is_number_integer()
            || QString::number(item["small_id"].get<qint64>()) != smallId)
            continue;
        const QString token = QUuid::createUuid().toString(QUuid::Id128);
        m_tokens.insert(token, account.username);
        return answer(200, QStringLiteral("登录成功"),
                      {{"uid", smallId.toStdString()}, {"token", token.toStdString()}, {"age_status", account.ageStatus}});
    }
    return answer(1008, QStringLiteral("子账号不存在"));
}

HttpResponse AccountService::handle(const QString &path, const QByteArray &body, const QByteArray &token)
{
    const auto op = std::find_if(std::begin(kOperations), std::end(kOperations),
                                 [&](const Operation &o) { return path == QLatin1String(o.path); });
    if (op == std::end(kOperations))
        return answer(400, QStringLiteral("未知接口"));
    json request;
    try {
        request = json::parse(body.toStdString());
    } catch (const json::exception &) {
        return answer(400, QStringLiteral("请求格式错误"));
    }
    if (!request.is_object())
        return answer(400, QStringLiteral("请求格式错误"));
    for (const char *member : op->members) {
        const bool number = kNumberMembers.contains(QLatin1String(member));
        if (!request.contains(member)
            || (number ? !request[member].is_number_integer() : !request[member].is_string()))
            return answer(400, QStringLiteral("缺少参数 %1").arg(QLatin1String(member)));
    }
    // Together with the loop above, the size check rejects any member beyond those listed and
    // "sign".
    if (!request.contains("sign") || !request["sign"].is_string()
        || request.size() != size_t(op->members.size() + 1))
        return answer(400, QStringLiteral("参数不符"));
    const QString sign = str(request, "sign");
    request.erase("sign");
    // toHex gives lower-case hex, and the comparison is case-sensitive, so a sign in upper case
    // fails.
    const QByteArray expected =
        QMessageAuthenticationCode::hash(signString(request), m_appKey.toUtf8(), QCryptographicHash::Sha1)
            .toHex();
    if (QString::fromLatin1(expected) != sign)
        return answer(403, QStringLiteral("签名错误"));

    if (path == u"/api/user/login") {
        DemoAccount *account = byName(str(request, "username"));
        if (account == nullptr)
            return answer(1001, QStringLiteral("账号不存在"));
        if (account->password != str(request, "password"))
            return answer(1002, QStringLiteral("密码错误"));
        return login(*account);
    }
    if (path == u"/api/user/sendsms") {
        const QString phone = str(request, "phone");
        if (phone.size() != 11
            || !std::all_of(phone.begin(), phone.end(), [](QChar c) { return c.isDigit(); }))
            return answer(1003, QStringLiteral("手机号格式错误"));
        // The code always has four digits, from 1000 to 9999. It is only logged, so a test or
        // operator reads it from the publisher's output.
        const QString code = QString::number(QRandomGenerator::global()->bounded(1000, 10000));
        m_smsCodes.insert(phone, code);
        qInfo("sms code for %s: %s", qPrintable(phone), qPrintable(code));
        return answer(200, QStringLiteral("发送成功"));
    }
    if (path == u"/api/user/phoneReg") {
        const QString phone = str(request, "phone");
        // Registration is refused for a phone that is already in use before the code is checked,
        // so that code stays pending.
        if (byPhone(phone) != nullptr)
            return answer(1004, QStringLiteral("手机号已存在"));
        if (!takeCode(phone, request["code"].get<qint64>()))
            return answer(1005, QStringLiteral("验证码错误"));
        DemoAccount account;
        account.username = phone;
        account.phone = phone;
        account.uid = QStringLiteral("p") + phone;
        account.ageStatus = 0;
        const QString smallId = QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
        account.ext = {{"uid", account.uid.toStdString()},
                       {"username", phone.toStdString()},
                       {"small_id", smallId.toStdString()}};
        m_accounts.append(account);
        // m_accounts.back() is the account just appended. The body from login is rewritten so the
        // message reads as a registration.
        HttpResponse r = login(m_accounts.back());
        r.body.replace("登录成功", "注册成功");
        return r;
    }
    if (path == u"/api/user/phoneLogin") {
        const QString phone = str(request, "phone");
        DemoAccount *account = byPhone(phone);
        if (account == nullptr)
            return answer(1006, QStringLiteral("手机号不存在"));
        if (!takeCode(phone, request["code"].get<qint64>()))
            return answer(1005, QStringLiteral("验证码错误"));
        return login(*account);
    }
    // Identification and sub-account login act for the account behind the token.
    DemoAccount *account = byName(m_tokens.value(QString::fromUtf8(token)));
    if (account == nullptr)
        return answer(401, QStringLiteral("令牌无效"));
    if (path == u"/api/user/smallLogin")
        return smallLogin(*account, str(request, "uid"), str(request, "small_id"));
    const QString idcard = str(request, "idcard");
    if (str(request, "name").trimmed().isEmpty() || !IsValidIdCard(idcard))
        return answer(1007, QStringLiteral("身份证号码有误"));
    // Characters 6 to 13 of the card are read as yyyyMMdd. An invalid date or an eighteenth
    // birthday still ahead sets status 3; otherwise it is 2.
    const QDate birth = QDate::fromString(idcard.mid(6, 8), QStringLiteral("yyyyMMdd"));
    const bool adult = birth.isValid() && birth.addYears(18) <= QDate::currentDate();
    account->ageStatus = adult ? 2 : 3;
    return answer(200, QStringLiteral("认证成功"), {{"age_status", account->ageStatus}});
}

} // namespace zel::publisher
