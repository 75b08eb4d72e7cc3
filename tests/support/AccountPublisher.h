#pragma once

// A zel-publisher with the accounts the login tests use, the deployment values that point the
// account client at it, and a fixture that logs to a file and, at the test's end, finds none of
// the secrets the test handed in there.

#include "core/Deployment.h"
#include "core/Log.h"

#include "support/PublisherProcess.h"
#include "support/WaitUntil.h"

#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace account_publisher {

using json = nlohmann::json;

inline const char kAppKey[] = "window-login-app-key";

inline json publisherConfig()
{
    return json::parse(R"({
      "appKey": "window-login-app-key",
      "accounts": [
        {"username": "demo", "password": "demo123", "uid": "10001", "age_status": 2},
        {"username": "Demo", "password": "demo123", "uid": "10009", "age_status": 3},
        {"username": "minor", "password": "demo123", "uid": "10002", "age_status": 3},
        {"username": "newbie", "password": "demo123", "uid": "10003", "age_status": 0, "phone": "13800138000"},
        {"username": "pending", "password": "demo123", "uid": "10005", "age_status": 1},
        {"username": "veteran", "password": "demo123", "uid": "10004", "age_status": 2,
         "ext": {"uid": "10004", "username": "老兵", "extra_param": "", "user_birthday": "1990-01-01",
                 "user_certification": "1",
                 "small_list": [{"small_id": 40041, "nickname": "战士小号"}, {"small_id": 40042, "nickname": "法师小号"}]}}
      ],
      "gates": [{"name": "s1"}]
    })");
}

inline QByteArray httpRequest(const QString &url, const QByteArray *postBody = nullptr)
{
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = postBody ? nam.post(request, *postBody) : nam.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

inline zel::Deployment deploymentFor(const PublisherProcess &publisher)
{
    zel::Deployment d = zel::Deployment::Defaults();
    d.accountApi = publisher.url() + u'/';
    d.ipEcho = publisher.url();
    return d;
}

// Into an edit key by key; letters that have no key (Chinese) arrive as typed text.
inline void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::KeyAction::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Attaches the log file for a test's whole life and, at its end, looks for every secret the
// test handed in.
class LoggedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sink = zel::FileLogSink::open(logFile());
        ASSERT_TRUE(sink);
        zel::SetLogSink(sink);
    }
    void TearDown() override
    {
        zel::SetLogSink(nullptr);
        sink.reset();
        QFile log(logFile());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        EXPECT_FALSE(text.isEmpty()) << "the log was not written";
        secrets << kAppKey << "demo123";
        for (const QByteArray &secret : std::as_const(secrets))
            if (!secret.isEmpty()) {
                EXPECT_FALSE(text.contains(secret)) << "the log carries " << secret.toStdString();
            }
    }
    QString smsCode(const QString &phone)
    {
        const json answer = json::parse(
            httpRequest(publisher.url() + QStringLiteral("/__admin/sms?phone=") + phone).toStdString(),
            nullptr, false);
        const QString code = QString::fromStdString(answer.value("code", std::string()));
        secrets << code.toUtf8();
        return code;
    }

    // How many requests for path the publisher has logged so far. The publisher answers one
    // request after the other, so once a marker request of our own shows in its log, every
    // request before it does too.
    qsizetype publisherRequests(const char *path)
    {
        const QString marker = QStringLiteral("/__admin/marker-%1").arg(++markers);
        httpRequest(publisher.url() + marker);
        waitUntil([&] {
            publisherLog += publisher.process().readAllStandardError();
            return publisherLog.contains(marker.toUtf8() + ' ');
        });
        EXPECT_TRUE(publisherLog.contains(marker.toUtf8() + ' ')) << publisherLog.toStdString();
        return publisherLog.count("REQ " + QByteArray(path) + ' ');
    }

    // Where the launcher logs; a fixture with folders of its own names a file there.
    virtual QString logFile() const { return logFolder.filePath(QStringLiteral("zellogin.log")); }

    QTemporaryDir logFolder;
    std::shared_ptr<zel::FileLogSink> sink;
    QList<QByteArray> secrets;
    PublisherProcess publisher{publisherConfig()};
    QByteArray publisherLog;
    int markers = 0;
};

} // namespace account_publisher
