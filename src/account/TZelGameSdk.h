#pragma once

#include "core/Deployment.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QNetworkRequest;

namespace zel {

// The account web API client: signed JSON requests over HTTP POST, answers returned as text.
// Requests block the caller in a local event loop (the window keeps painting); the buttons that
// start them must stay disabled meanwhile.
class TZelGameSdk {
public:
    struct Timeouts {
        int resolveMs = 10000;
        int connectMs = 10000;
        int sendMs = 5000;
        int receiveMs = 5000;
        int ipEchoMs = 3000;
    };

    TZelGameSdk(int nAppid, const QString &sAppkey, int nGameId, int nPromoteID, const Deployment &deployment,
                const Timeouts &timeouts);
    TZelGameSdk(int nAppid, const QString &sAppkey, int nGameId, int nPromoteID,
                const Deployment &deployment);
    ~TZelGameSdk();

    // Each returns the answer's body whatever its HTTP status, or empty text when no whole answer
    // came.
    QString User_login(const QString &sUserName, const QString &sPassWord, const QString &sDevice_id);
    QString User_sendsms(const QString &sPhone);
    QString User_PhoneReg(const QString &sPhone, int nCode, const QString &sQuestion, const QString &sAnsWer);
    QString User_PhoneLogin(const QString &sPhone, int nCode);
    QString User_Identification(const QString &sName, const QString &sIdCard, const QString &X_Token);
    // Switches the login behind X_Token (user sUid) to one of its sub-accounts.
    QString User_SmallLogin(const QString &sUid, const QString &sSmallId, const QString &X_Token);

    // This machine's public address as a whole 2xx IP-echo page shows it; cached after the first
    // success.
    QString GetIp();

    // "name=value&..." over the members sorted by name without regard to case.
    static QString SignString(const QByteArray &jsonObject);
    // HMAC-SHA1 of the sign string under the application key, 40 lower-case hexadecimal digits.
    QString BuildSign(const QByteArray &jsonObject) const;

    int m_nAppId;
    QString m_sAppKey;
    int m_nGameId;
    int m_npromoteid;
    QString m_sIP;

private:
    struct Member;
    QString request(const char *path, const QList<Member> &members, const QString &token = {});
    QString HttpPostJson(const QString &address, const QByteArray &body, const QString &token);
    // The body of a whole answer with its HTTP status in status; status 0 when none came whole.
    QByteArray runBlocking(QNetworkRequest &request, const QByteArray *postBody, int totalMs, int *status);

    Deployment m_deployment;
    Timeouts m_timeouts;
    std::unique_ptr<QNetworkAccessManager> m_Http;
};

} // namespace zel
