#pragma once

#include <QByteArray>
#include <QString>

namespace zel {

// What the game client is handed: the members of "ZelQarix\env.json".
struct GameEnvironment {
    int appid = 0;
    int promoteid = 0;
    QString resolution; // as chosen; empty means "1024*768"
    int serverId = 0;
    QString gameid;
    QString modlist;
    QString appkey;
    QString user_name;
    QString user_id;
    QString token;
    QString ip;
    int port = 0;
    QString title;
    QString rsip;
    int rsport = 0;
    QString srvname;
    QString res_url;
    QString res_ver;
    QString gmres_url;
    QString gmres_ver;
};

inline constexpr char kEnvHeader[] = "Vb7Hn2Rd";
inline constexpr char kEnvKey[] = "mT3qW8zKe2";

// "1024*768" when empty; every "*" becomes "x".
QString EnvironmentResolution(const QString &resolution);
// The compact JSON text, members in their fixed order, non-ASCII text as UTF-8.
QByteArray GameEnvironmentJson(const GameEnvironment &env);

// Writes content as the header followed by its XXTEA cipher text, replacing the file whole.
// Throws ZelError when the file cannot be written.
void WriteEncryptedFile(const QString &fileName, const QString &content);
// The text of such a file; throws ZelError naming what is wrong (header, length, length word).
QString ReadEncryptedFile(const QByteArray &fileBytes);

// Writes fenPath + "ZelQarix\env.json" with its log lines. Throws ZelError when the file
// cannot be created (the ZelQarix folder is missing, for example).
void WriteGameEnv(const QString &fenPath, const GameEnvironment &env);

} // namespace zel
