/*
 * Reads the server list document into zones of servers and feeds the shared whitelist. Each
 * whitelist method locks the mutex, so the download worker can append while the gate connection
 * reads, and entries() hands out a copy. InitServerLst copies the resource addresses, creates one
 * group per serverGroup entry and appends the whitelist entries. It then attaches each serverData
 * entry to every group with the same tag, keeping state 5 servers only for a whitelisted player
 * address.
 */
#include "catalogue/TSrvlist.h"

#include "catalogue/JsonValues.h"
#include "core/Log.h"
#include "core/ZelError.h"

namespace zel {

void ServerWhitelist::append(const QString &entry)
{
    QMutexLocker lock(&m_mutex);
    m_entries.append(entry);
}

bool ServerWhitelist::contains(const QString &ip) const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.contains(ip, Qt::CaseInsensitive);
}

QStringList ServerWhitelist::entries() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries;
}

namespace {

// Trims white space and control characters at both ends.
QString trimControl(QString text)
{
    auto junk = [](QChar c) {
        // Other_Control also catches control characters above the ASCII range, such as those from
        // U+007F to U+009F.
        return c.isSpace() || c.unicode() < 32 || c.category() == QChar::Other_Control;
    };
    while (!text.isEmpty() && junk(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && junk(text.back()))
        text.chop(1);
    return text;
}

} // namespace

void TSrvlist::InitServerLst(const QString &gameList, ServerWhitelist &whitelist, const PublicIp &publicIp,
                             const QString &resourceHost)
{
    WriteLog(QStringLiteral("InitServerLst Begin"));
    // Empty text returns before Clear, so the groups from an earlier load stay.
    if (gameList.isEmpty())
        return;
    Clear();
    Json document;
    try {
        document = Json::parse(gameList.toStdString());
    } catch (const Json::exception &) {
        return;
    }
    const struct {
        const char *key;
        QString *field;
    } texts[] = {{"resURL", &FresURL},         {"sceneURL", &FsceneURL},       {"gmResURL", &FgmResURL},
                 {"gmPcResURL", &FgmPcResURL}, {"gmResVerWin", &FgmResVerWin}, {"resURL_win", &FresURL_win},
                 {"resVerPc", &FresVerPc},     {"resVer", &FresVer},           {"refer", &Frefer},
                 {"srvRoot", &FsrvRoot}};
    for (const auto &t : texts)
        *t.field = JsonText(document, t.key);

    if (!JsonHas(document, "serverGroup"))
        throw ZelError(QStringLiteral("the server list has no \"serverGroup\""));
    if (document["serverGroup"].is_array()) {
        for (const Json &g : document["serverGroup"])
            FGroup.append({JsonText(g, "name"), JsonInt(g, "tag"), JsonInt(g, "hide"), {}});
    }
    if (JsonHas(document, "whitelist")) {
        if (!document["whitelist"].is_array())
            throw ZelError(QStringLiteral("the server list's \"whitelist\" is not an array"));
        for (const Json &entry : document["whitelist"])
            whitelist.append(trimControl(JsonValueText(entry)));
    }
    if (JsonHas(document, "custom"))
        hideCopyright = JsonInt(document["custom"], "hideCopyright");
    if (!JsonHas(document, "serverData") || !document["serverData"].is_array())
        throw ZelError(QStringLiteral("the server list has no \"serverData\" array"));

    const Json &servers = document["serverData"];
    std::optional<QString> ip; // asked once, when a whitelisted server first needs it
    // Groups are the outer loop and servers the inner one. Servers therefore follow group order, a
    // server whose tag matches two groups lands in both, and one without a matching tag is
    // dropped.
    for (TServerGroupItem &group : FGroup) {
        for (const Json &s : servers) {
            if (!JsonHas(s, "tag") || JsonInt64(s, "tag") != qint64(group.Tag))
                continue;
            const qint64 mainsrvid = JsonInt64(s, "mainsrvid");
            // Example: mainsrvid 12 and srvRoot "a.example" give "s12-a.example", which is used
            // when srvip is empty.
            const QString generated = QStringLiteral("s%1-%2").arg(mainsrvid).arg(FsrvRoot);
            if (JsonInt64(s, "state") == 5) {
                // The public address is asked for at most once per call; without a provider, an
                // empty address is checked against the whitelist.
                if (!ip)
                    ip = publicIp ? publicIp() : QString();
                if (!whitelist.contains(*ip))
                    continue;
            }
            TServerItem_JSON item;
            item.Host = JsonText(s, "srvip").isEmpty() ? generated : JsonText(s, "srvip");
            WriteLog(QStringLiteral("InitServerLst child node servip ") + item.Host);
            item.Color = JsonText(s, "name_color");
            item.Srvid = JsonText(s, "srvid");
            item.Srvname = JsonText(s, "srvname");
            item.Port = JsonText(s, "port");
            item.beta = JsonText(s, "beta");
            item.State = JsonText(s, "state");
            item.urlsuffix = JsonText(s, "urlsuffix");
            item.ResHost = resourceHost;
            // Every server gets the same resource port, whatever the document says.
            item.ResPort = QStringLiteral("8001");
            item.Tag = JsonInt(s, "tag");
            // Only the low 32 bits of the id are kept.
            item.mainsrvid = qint32(quint32(mainsrvid));
            group.serverData.append(item);
        }
    }
    WriteLog(QStringLiteral("InitServerLst End"));
}

} // namespace zel
