/*
 * Builds the game client's environment as compact JSON, logs it with the secrets masked, and
 * writes it enciphered after a fixed header. WriteGameEnv fills the JSON through
 * GameEnvironmentJson, logs a few members, and hands the text to WriteEncryptedFile, which
 * enciphers its UTF-8 bytes with XXTEA and replaces the file whole. ReadEncryptedFile undoes that
 * and names the first check that fails. Every log line that shows content goes through
 * loggableContent, so the appkey and token values do not appear in clear.
 */
#include "launch/GameEnvironment.h"

#include "core/Log.h"
#include "core/ZelError.h"
#include "launch/Xxtea.h"
#include "platform/NativePath.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <nlohmann/json.hpp>

namespace zel {

namespace {

// Stands in for secret values in log lines, whether that is one JSON member or the whole content.
const QString kMask = QStringLiteral("***");

bool isSecretMember(const std::string &name)
{
    return name == "appkey" || name == "token";
}

// The content as a log line may show it: the secret members' values masked. Content that is not
// a JSON object could hold anything, so none of it is shown.
QString loggableContent(const QString &content)
{
    // Parsing without exceptions gives a discarded value for malformed text, which is_object
    // rejects, so such content is masked whole instead of throwing. Arrays and bare values are
    // masked whole too.
    auto object = nlohmann::ordered_json::parse(content.toStdString(), nullptr, false);
    if (!object.is_object())
        return kMask;
    for (auto &[name, value] : object.items())
        if (isSecretMember(name))
            value = kMask.toStdString();
    // The replace handler turns invalid UTF-8 into replacement characters instead of throwing
    // while dumping.
    return QString::fromStdString(object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace

QString EnvironmentResolution(const QString &resolution)
{
    // For example, "800*600" becomes "800x600", and an empty choice becomes "1024x768".
    QString text = resolution.isEmpty() ? QStringLiteral("1024*768") : resolution;
    return text.replace(u'*', u'x');
}

QByteArray GameEnvironmentJson(const GameEnvironment &env)
{
    // ordered_json keeps insertion order, so the file lists members exactly as assigned below.
    // Text members are stored as their UTF-8 bytes.
    nlohmann::ordered_json o;
    auto text = [](const QString &s) { return s.toStdString(); };
    o["appid"] = env.appid;
    o["promoteid"] = env.promoteid;
    o["resolution"] = text(EnvironmentResolution(env.resolution));
    o["serverId"] = env.serverId;
    o["gameid"] = text(env.gameid);
    // oper_mode is always the number 1, and boxlogin at the end is always the string "0", not a
    // number.
    o["oper_mode"] = 1;
    o["modlist"] = text(env.modlist);
    o["appkey"] = text(env.appkey);
    o["user_name"] = text(env.user_name);
    o["user_id"] = text(env.user_id);
    o["token"] = text(env.token);
    o["ip"] = text(env.ip);
    o["port"] = env.port;
    o["title"] = text(env.title);
    o["rsip"] = text(env.rsip);
    o["rsport"] = env.rsport;
    o["srvname"] = text(env.srvname);
    o["res_url"] = text(env.res_url);
    o["res_ver"] = text(env.res_ver);
    o["gmres_url"] = text(env.gmres_url);
    o["gmres_ver"] = text(env.gmres_ver);
    o["boxlogin"] = "0";
    return QByteArray::fromStdString(o.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void WriteEncryptedFile(const QString &fileName, const QString &content)
{
    WriteLog(QStringLiteral("写入文件 ") + fileName);
    const QString loggable = loggableContent(content);
    WriteLog(QStringLiteral("原始内容 ") + loggable);
    const QByteArray utf8 = content.toUtf8();
    WriteLog(QStringLiteral("UTF8Encode(%1)  %2").arg(utf8.size()).arg(loggable));
    WriteLog(QStringLiteral("Key(%1)   %2").arg(qstrlen(kEnvKey)).arg(QLatin1String(kEnvKey)));
    const QByteArray cipher = XxteaEncrypt(utf8, QByteArrayView(kEnvKey));
    WriteLog(QStringLiteral("Encrypt(%1)").arg(cipher.size() - 1));
    const QByteArray output = QByteArray(kEnvHeader) + cipher;
    // The key is in every copy of the launcher, so the cipher text is as secret as the token.
    WriteLog(QStringLiteral("写入内容 ") + QLatin1String(kEnvHeader) + kMask);
    // A new file replaces the old one whole, so a longer previous file leaves nothing behind.
    QSaveFile file(ToNativePath(fileName));
    // A failed open, a short write or a failed commit all throw. QSaveFile leaves any old file as
    // it was unless commit succeeds.
    if (!file.open(QIODevice::WriteOnly) || file.write(output) != output.size() || !file.commit())
        throw ZelError(QStringLiteral("无法写入文件 %1: %2").arg(fileName, file.errorString()));
}

QString ReadEncryptedFile(const QByteArray &fileBytes)
{
    const qsizetype headerSize = qstrlen(kEnvHeader);
    if (!fileBytes.startsWith(kEnvHeader))
        throw ZelError(QStringLiteral("the header is not %1").arg(QLatin1String(kEnvHeader)));
    const QByteArrayView cipher = QByteArrayView(fileBytes).sliced(headerSize);
    // Repeats XxteaDecrypt's own size rule so the message can say which rule failed. After this
    // check, a nullopt can only mean the length word is out of range.
    if (cipher.size() % 4 != 0 || cipher.size() < 8)
        throw ZelError(
            QStringLiteral("the cipher text is %1 bytes, not a whole number of words (at least two)")
                .arg(cipher.size()));
    const auto plain = XxteaDecrypt(cipher, QByteArrayView(kEnvKey));
    if (!plain)
        throw ZelError(
            QStringLiteral("the length word does not fit the %1 bytes of text").arg(cipher.size() - 4));
    return QString::fromUtf8(*plain);
}

void WriteGameEnv(const QString &fenPath, const GameEnvironment &env)
{
    WriteLog(QStringLiteral("初始化游戏 ")
             + (env.resolution.isEmpty() ? QStringLiteral("1024*768") : env.resolution));
    const QString resolution = EnvironmentResolution(env.resolution);
    // fenPath is joined without a separator, so it is expected to end with one.
    const QString path = fenPath + QStringLiteral("ZelQarix\\env.json");
    WriteLog(QStringLiteral("文件 ") + path);
    WriteLog(QStringLiteral(" Resolution ") + resolution);
    WriteLog(QStringLiteral(" jsfn ") + path);
    const QString native = ToNativePath(path);
    // A missing file is first created empty. When the ZelQarix folder is missing, the call fails
    // here, before any JSON is built.
    if (!QFileInfo::exists(native)) {
        QFile create(native);
        if (!create.open(QIODevice::WriteOnly))
            throw ZelError(QStringLiteral("无法创建文件 %1: %2").arg(path, create.errorString()));
    }
    const QByteArray json = GameEnvironmentJson(env);
    // The JSON is parsed back only to log seven members: secrets as "***", strings bare and
    // numbers as JSON text. Names are lowercased, so serverId logs as "serverid".
    const auto object = nlohmann::json::parse(json.toStdString());
    for (const char *key : {"appid", "promoteid", "resolution", "gameid", "serverId", "modlist", "appkey"}) {
        const auto &value = object[key];
        const QString text = isSecretMember(key) ? kMask
                             : value.is_string() ? QString::fromStdString(value.get<std::string>())
                                                 : QString::fromStdString(value.dump());
        WriteLog(QStringLiteral(" %1 %2").arg(QString::fromLatin1(key).toLower(), text));
    }
    WriteEncryptedFile(path, QString::fromUtf8(json));
}

} // namespace zel
