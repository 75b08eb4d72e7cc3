/*
 * Reads the publisher's JSON configuration into PublisherConfig, checking each value's type and
 * range. It throws ZelError naming the key at the first bad value. The helpers text, integer and
 * flag return a fallback when a key is absent and throw when it is present with the wrong type.
 * Relative paths resolve against the configuration file's directory, and gate action lists are
 * validated at load. mirrorConfig derives the settings of a second server from the mirror section.
 */
#include "PublisherConfig.h"

#include "GateServer.h"
#include "core/ZelError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zel::publisher {

namespace {

QString text(const json &object, const char *key, const QString &fallback = {})
{
    if (!object.contains(key))
        return fallback;
    if (!object[key].is_string())
        throw ZelError(QStringLiteral("config: %1 must be a string").arg(QLatin1String(key)));
    return QString::fromStdString(object[key].get<std::string>());
}

// Bounds are inclusive: with low 0 and high 65535, 65535 passes and 65536 throws.
qint64 integer(const json &object, const char *key, qint64 fallback, qint64 low, qint64 high)
{
    if (!object.contains(key))
        return fallback;
    if (!object[key].is_number_integer() || object[key].get<qint64>() < low
        || object[key].get<qint64>() > high)
        throw ZelError(QStringLiteral("config: %1 must be an integer from %2 to %3")
                           .arg(QLatin1String(key))
                           .arg(low)
                           .arg(high));
    return object[key].get<qint64>();
}

bool flag(const json &object, const char *key)
{
    if (!object.contains(key))
        return false;
    if (!object[key].is_boolean())
        throw ZelError(QStringLiteral("config: %1 must be true or false").arg(QLatin1String(key)));
    return object[key].get<bool>();
}

} // namespace

// With only a path given, a fault leaves the response unchanged apart from using up its count.
// Status 0 keeps the real status, and cutAfter -1 sends the whole body.
Fault Fault::FromJson(const json &o)
{
    if (!o.is_object())
        throw ZelError(QStringLiteral("config: a fault must be an object"));
    Fault f;
    f.path = text(o, "path");
    if (!f.path.startsWith(u'/'))
        throw ZelError(QStringLiteral("config: a fault needs a path starting with /"));
    f.status = int(integer(o, "status", 0, 0, 599));
    f.cutAfter = integer(o, "cutAfter", -1, -1, qint64(1) << 40);
    f.delayMs = int(integer(o, "delayMs", 0, 0, 60000));
    f.stall = flag(o, "stall");
    f.drop = flag(o, "drop");
    // count is at least 1, so each fault applies to between 1 and 1000 requests.
    f.count = int(integer(o, "count", 1, 1, 1000));
    return f;
}

PublisherConfig PublisherConfig::Load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ZelError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    json o;
    try {
        o = json::parse(file.readAll().toStdString());
    } catch (const json::exception &e) {
        throw ZelError(QStringLiteral("config %1: %2").arg(path, QString::fromUtf8(e.what())));
    }
    if (!o.is_object())
        throw ZelError(QStringLiteral("config: the document must be an object"));
    PublisherConfig c;
    const QDir base = QFileInfo(path).absoluteDir();
    // A relative contentRoot, including the default ".", resolves against the configuration file's
    // directory, not the working directory.
    c.contentRoot = QDir::cleanPath(base.absoluteFilePath(text(o, "contentRoot", QStringLiteral("."))));
    c.httpPort = quint16(integer(o, "httpPort", 0, 0, 65535));
    if (o.contains("tls")) {
        const json &tls = o["tls"];
        if (!tls.is_object())
            throw ZelError(QStringLiteral("config: tls must be an object"));
        const QString certificate = text(tls, "certificate");
        const QString key = text(tls, "key");
        if (certificate.isEmpty() || key.isEmpty())
            throw ZelError(QStringLiteral("config: tls needs a certificate and a key"));
        c.tlsCertificate = QDir::cleanPath(base.absoluteFilePath(certificate));
        c.tlsKey = QDir::cleanPath(base.absoluteFilePath(key));
        c.httpsPort = quint16(integer(tls, "port", 0, 0, 65535));
    }
    c.appKey = text(o, "appKey");
    c.publicIp = text(o, "publicIp");
    // When absent, these two keep the struct's own defaults.
    c.maxBodyBytes = integer(o, "maxBodyBytes", c.maxBodyBytes, 0, qint64(1) << 30);
    c.stallLimitMs = int(integer(o, "stallLimitMs", c.stallLimitMs, 0, 600000));
    for (const json &a : o.value("accounts", json::array())) {
        DemoAccount account;
        account.username = text(a, "username");
        account.password = text(a, "password");
        account.phone = text(a, "phone");
        // uid falls back to the username. ext keeps any JSON value and is null when absent.
        account.uid = text(a, "uid", account.username);
        account.ageStatus = int(integer(a, "age_status", 2, -1000, 1000));
        account.ext = a.value("ext", json());
        c.accounts.append(account);
    }
    for (const json &g : o.value("gates", json::array())) {
        GateConfig gate;
        gate.name = text(g, "name");
        if (gate.name.isEmpty())
            throw ZelError(QStringLiteral("config: every gate needs a name"));
        gate.port = quint16(integer(g, "port", 0, 0, 65535));
        gate.onAnswer = g.value("onAnswer", json::array());
        // Checking here makes a bad onAnswer list fail at start rather than when an answer
        // arrives.
        ValidateGateActions(gate.onAnswer);
        c.gates.append(gate);
    }
    for (const json &f : o.value("faults", json::array()))
        c.faults.append(Fault::FromJson(f));
    if (o.contains("mirror")) {
        const json &m = o["mirror"];
        if (!m.is_object())
            throw ZelError(QStringLiteral("config: mirror must be an object"));
        // The section's presence alone turns the mirror on. Its root defaults to "mirror" beside
        // the configuration file.
        c.mirror = true;
        c.mirrorRoot = QDir::cleanPath(base.absoluteFilePath(text(m, "contentRoot", QStringLiteral("mirror"))));
        c.mirrorPort = quint16(integer(m, "port", 0, 0, 65535));
        for (const json &f : m.value("faults", json::array()))
            c.mirrorFaults.append(Fault::FromJson(f));
    }
    return c;
}

PublisherConfig PublisherConfig::mirrorConfig() const
{
    // Only the root, port, stall limit and faults carry over. Accounts, gates, TLS, appKey,
    // publicIp and the body limit keep their defaults.
    PublisherConfig m;
    m.contentRoot = mirrorRoot;
    m.httpPort = mirrorPort;
    m.stallLimitMs = stallLimitMs;
    m.faults = mirrorFaults;
    return m;
}

} // namespace zel::publisher
