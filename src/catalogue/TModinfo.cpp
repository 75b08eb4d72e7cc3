/*
 * Parses the mod information JSON. Top-level fields are read first. Then the first element of the
 * modData array fills ModeItemAray through a table of key, target field and log label. Only ten
 * fields of TModDateItem are set there; LoginURL and the other package fields keep their values.
 */
#include "catalogue/TModinfo.h"

#include "catalogue/JsonValues.h"
#include "core/Log.h"
#include "core/ZelError.h"

namespace zel {

void TModinfo::InitModinfo(const QString &source)
{
    if (source.isEmpty())
        return;
    WriteLog(source);
    Json document;
    try {
        // A parse error returns without changing any field. The source has already been logged.
        document = Json::parse(source.toStdString());
    } catch (const Json::exception &) {
        return;
    }
    resURL = JsonText(document, "resURL");
    resVer = JsonText(document, "resVer");
    refer = JsonText(document, "refer");
    // The integer fields keep the low 32 bits of their values.
    urlsuffix = JsonInt(document, "urlsuffix");
    currVersion = JsonInt(document, "currVersion");
    reviewVersion = JsonInt(document, "reviewVersion");
    resUrl_pc = JsonText(document, "resUrl_pc");
    Mirrors = JsonTextList(document, "Mirrors");
    WriteLog(QStringLiteral("resURL ") + resURL);
    WriteLog(QStringLiteral("resVer ") + resVer);
    WriteLog(QStringLiteral("refer ") + refer);

    // The throw comes after the top-level fields were stored. It also fires when modData exists
    // but is not an array.
    if (!JsonHas(document, "modData") || !document["modData"].is_array())
        throw ZelError(QStringLiteral("the mod document has no \"modData\" array"));
    const Json &data = document["modData"];
    if (data.empty())
        return;
    // Only the first element is read; any further elements are ignored.
    const Json &first = data[0];
    TModDateItem &m = ModeItemAray;
    const struct {
        const char *key;
        QString *field;
        const char *label;
    } fields[] = {
        {"id", &m.id, "ModeItemAray.id "},
        {"name", &m.name, "ModeItemAray.name "},
        {"logo", &m.logo, "ModeItemAray.logo "},
        {"srvlist", &m.srvlist, "ModeItemAray.srvlist "},
        {"gameid", &m.gameid, "ModeItemAray.gameid "},
        {"winURL", &m.winURL, "ModeItemAray.winURL "},
        {"noticeURL", &m.noticeURL, "ModeItemAray.noticeURL "},
        {"homeURL", &m.homeURL, "ModeItemAray.homeURL "},
        {"helpURL", &m.helpURL, "ModeItemAray.helpURL "},
        {"verifyURL", &m.verifyURL, nullptr},
    };
    // A key absent from the element empties its field rather than keeping the old value.
    for (const auto &f : fields)
        *f.field = JsonText(first, f.key);
    // verifyURL has no label, so it is the one field not logged.
    for (const auto &f : fields)
        if (f.label)
            WriteLog(QLatin1String(f.label) + *f.field);
}

} // namespace zel
