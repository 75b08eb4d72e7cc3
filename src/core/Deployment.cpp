/*
 * Builds the deployment settings from JSON: the compiled-in defaults first, then an optional file
 * named by ZELLOGIN_DEPLOY that overrides them. FromJson copies a base and overwrites only the
 * members the document names, through the table of member pointers.
 */
#include "core/Deployment.h"

#include "DeploymentDefaults.h"
#include "core/ZelError.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace zel {

namespace {

struct Member {
    const char *name;
    QString Deployment::*field;
};

// Lists the JSON keys FromJson accepts; any key not listed here is rejected rather than ignored.
constexpr Member kMembers[] = {
    {"accountApi", &Deployment::accountApi},
    {"ipEcho", &Deployment::ipEcho},
    {"netDisk360Api", &Deployment::netDisk360Api},
    {"albumService", &Deployment::albumService},
    {"resourceHost", &Deployment::resourceHost},
    {"contentServer", &Deployment::contentServer},
    {"gateMessagePassPhrase", &Deployment::gateMessagePassPhrase},
    {"gateKeyPassPhrase", &Deployment::gateKeyPassPhrase},
    {"gateChallengeA", &Deployment::gateChallengeA},
    {"gateChallengeB", &Deployment::gateChallengeB},
};

} // namespace

Deployment Deployment::FromJson(const QByteArray &json, const Deployment &base)
{
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(json.toStdString());
    } catch (const nlohmann::json::exception &e) {
        throw ZelError(QStringLiteral("deployment values: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!document.is_object())
        throw ZelError(QStringLiteral("deployment values: a JSON object is expected"));
    // Members missing from the document keep the base's value, so an override file only needs the
    // values it changes.
    Deployment result = base;
    for (const auto &item : document.items()) {
        const std::string key = item.key();
        const auto &value = item.value();
        const auto member = std::find_if(std::begin(kMembers), std::end(kMembers),
                                         [&](const Member &m) { return key == m.name; });
        if (member == std::end(kMembers))
            throw ZelError(
                QStringLiteral("deployment values: unknown member %1").arg(QString::fromStdString(key)));
        // Every accepted value must be a JSON string; numbers or null throw rather than being
        // converted.
        if (!value.is_string())
            throw ZelError(
                QStringLiteral("deployment values: %1 must be a string").arg(QString::fromStdString(key)));
        result.*member->field = QString::fromStdString(value.get<std::string>());
    }
    return result;
}

Deployment Deployment::Defaults()
{
    // Read once: every server tree built without a deployment of its own asks for these.
    static const Deployment defaults = FromJson(QByteArray(kDeploymentDefaultsJson), Deployment{});
    return defaults;
}

Deployment Deployment::Load()
{
    Deployment deployment = Defaults();
    const QString overrides = qEnvironmentVariable("ZELLOGIN_DEPLOY");
    // An unset or empty variable means the defaults alone.
    if (overrides.isEmpty())
        return deployment;
    QFile file(overrides);
    if (!file.open(QIODevice::ReadOnly))
        throw ZelError(
            QStringLiteral("cannot read the deployment file %1: %2").arg(overrides, file.errorString()));
    return FromJson(file.readAll(), deployment);
}

} // namespace zel
