#pragma once

#include "HttpResponse.h"
#include "PublisherConfig.h"

#include <QHash>

namespace zel::publisher {

// The account web API: checks each request's members and signature, then answers with
// "code", "msg" (with the 成功 / 存在 wording the launcher looks for) and "data".
class AccountService {
public:
    AccountService(const QString &appKey, const QList<DemoAccount> &accounts);

    // path is one of the /api/user/... operations; token is the X-Token header.
    HttpResponse handle(const QString &path, const QByteArray &body, const QByteArray &token);

    // The last SMS code issued to the phone (tests read it through the admin endpoint).
    QString lastSmsCode(const QString &phone) const { return m_smsCodes.value(phone); }

private:
    HttpResponse login(DemoAccount &account);
    HttpResponse smallLogin(const DemoAccount &account, const QString &uid, const QString &smallId);
    DemoAccount *byName(const QString &username);
    DemoAccount *byPhone(const QString &phone);
    bool takeCode(const QString &phone, qint64 code);

    QString m_appKey;
    QList<DemoAccount> m_accounts;
    QHash<QString, QString> m_smsCodes;
    QHash<QString, QString> m_tokens; // token → username
};

// The check character rule of the national identity card number (GB 11643).
bool IsValidIdCard(const QString &number);

} // namespace zel::publisher
