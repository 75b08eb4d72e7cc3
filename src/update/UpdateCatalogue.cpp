/*
 * Reads the update catalogue, a JSON document fetched from an address, into the server
 * information. It fills the first-package and patch fields, the login and data version fields, the
 * mirrors and, unless only the header is wanted, the update items. An item is skipped when its Md5
 * was added earlier through this object or is recorded in the file at m_dirMd5Path. ItemCurrent
 * appends an item's MD5 to that file once the item is current, so a later load skips it.
 * IsOutOfDate decides whether an item's installed file differs from its Code.
 */
#include "update/UpdateCatalogue.h"

#include "catalogue/HttpFetch.h"
#include "catalogue/JsonValues.h"
#include "core/Digest.h"
#include "core/Log.h"
#include "core/ZelError.h"
#include "platform/AnsiCodec.h"
#include "platform/NativePath.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>

namespace zel {

bool IsOutOfDate(const TUpdateItem &item, const QString &resFolder, const QString &root)
{
    const std::optional<QString> file = ItemDestination(item, resFolder, root);
    // When there is no allowed destination, or no file at it, the item counts as out of date.
    if (!file || !QFileInfo(*file).isFile())
        return true;
    // Without a Code, an existing file is taken as current.
    if (item.Code.isEmpty())
        return false;
    try {
        return MD5OfFile(*file).compare(item.Code, Qt::CaseInsensitive) != 0;
    } catch (const ZelError &) {
        return true;
    }
}

UpdateCatalogue::UpdateCatalogue(TServerInfo &root, const QString &dirMd5Path, int stallMs)
    : m_root(root), m_dirMd5Path(dirMd5Path), m_stallMs(stallMs)
{}

bool UpdateCatalogue::loadRecorded()
{
    m_recordedUpper.clear();
    m_endsWithLineBreak = true;
    // Set before reading, so a missing file means an empty record. An unreadable file sets
    // Unreadable, which stops Apply before its later fields and stops ItemCurrent from writing.
    m_state = Recorded::Loaded;
    QFile file(ToNativePath(m_dirMd5Path));
    if (!file.exists())
        return true;
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // Covers both a failed open and a read error.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        m_state = Recorded::Unreadable;
        return false;
    }
    // Remembers whether the last line is finished, so the next append does not join its value to
    // that line.
    m_endsWithLineBreak = content.isEmpty() || content.endsWith('\n');
    for (const QByteArray &line : content.split('\n')) {
        // Each line is decoded with the ANSI codec, any trailing CR is dropped, and the value is
        // kept upper-cased so comparisons ignore case.
        const QString md5 = AnsiCodec::toUnicode(line.endsWith('\r') ? line.chopped(1) : line);
        if (!md5.isEmpty())
            m_recordedUpper.insert(md5.toUpper());
    }
    return true;
}

bool UpdateCatalogue::seen(const QString &md5) const
{
    const QString upper = md5.toUpper();
    return m_thisRun.contains(upper) || m_recordedUpper.contains(upper);
}

void UpdateCatalogue::ItemCurrent(const QString &md5)
{
    // Loads the record only on first use; Apply reloads it for every catalogue.
    if (m_state == Recorded::NotLoaded)
        loadRecorded();
    // Nothing is written for an empty value, an unreadable record or a value already recorded.
    if (md5.isEmpty() || m_state == Recorded::Unreadable || m_recordedUpper.contains(md5.toUpper()))
        return;
    // Appending keeps every recorded line whatever happens to this write; a line cut short by a
    // crash is only an unknown value, and the next line starts on a line of its own.
    const QByteArray line =
        (m_endsWithLineBreak ? QByteArray() : QByteArray("\r\n")) + AnsiCodec::fromUnicode(md5) + "\r\n";
    QFile file(ToNativePath(m_dirMd5Path));
    // A failed open, short write or failed flush leaves the in-memory record unchanged, so a later
    // call for the same value tries again.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size()
        || !file.flush()) {
        WriteLog(QStringLiteral("DirMd5.txt %1: %2").arg(m_dirMd5Path, file.errorString()));
        return;
    }
    m_endsWithLineBreak = true;
    m_recordedUpper.insert(md5.toUpper());
}

void UpdateCatalogue::DoUpdate(const QString &address, bool headerOnly)
{
    WriteLog(QStringLiteral(" GetUpdate ") + address);
    QNetworkAccessManager manager;
    // A failed fetch leaves the server information untouched.
    const HttpFetched answer = FetchBlocking(manager, QNetworkRequest(QUrl(address)), m_stallMs);
    if (answer.ok)
        Apply(DeclaredText(answer), headerOnly);
}

void UpdateCatalogue::Apply(const QString &text, bool headerOnly)
{
    // Blank or unparsable text changes nothing.
    if (text.trimmed().isEmpty())
        return;
    Json document;
    try {
        document = Json::parse(text.toStdString());
    } catch (const Json::exception &) {
        return;
    }
    // FirstZip keeps the mod information's package address: the property meant to overwrite it is
    // never set, and clearing the address would leave a later repair run without its package.
    m_root.FirstVer = JsonText(document, "FirstVer");
    m_root.FPathUrl = JsonText(document, "FPathUrl");
    // FirstVer and FPathUrl are taken even when the record cannot be read; the remaining fields
    // and the items are not.
    if (!loadRecorded())
        return;
    m_root.LoginVerURL = JsonText(document, "LoginURL");
    m_root.LoginVerFile = JsonText(document, "LoginVerFile");
    m_root.LoginVerMD5 = JsonText(document, "LoginVerMD5");
    // Only the number 1 turns a Zip flag on; any other value leaves it false.
    m_root.LoginVerZip = JsonInt64(document, "LoginVerZip") == 1;
    m_root.DatVerURL = JsonText(document, "DatURL");
    m_root.DatVerFile = JsonText(document, "DatVerFile");
    m_root.DatVerMD5 = JsonText(document, "DatVerMD5");
    m_root.DatVerZip = JsonInt64(document, "DatVerZip") == 1;
    m_root.Mirrors = JsonTextList(document, "Mirrors");
    // With headerOnly set, only the header fields are taken; a missing or non-array UpdateItem
    // adds no items.
    if (headerOnly || !JsonHas(document, "UpdateItem") || !document["UpdateItem"].is_array())
        return;
    for (const Json &element : document["UpdateItem"]) {
        const QString md5 = JsonText(element, "Md5");
        // Only the first of several items with the same Md5, compared in any case, is added, and
        // none whose Md5 is recorded as current.
        if (seen(md5))
            continue;
        m_thisRun.insert(md5.toUpper());
        TUpdateItem &item = m_root.UpdateItems.Add();
        item.Url = JsonText(element, "Url");
        item.Path = JsonText(element, "Path");
        item.FileName = JsonText(element, "FileName");
        item.Code = md5;
        item.Zip = JsonInt64(element, "Zip") == 1;
        // Only the low byte of DownType and DownKind is kept, so 257 becomes 1.
        item.DownType = quint8(JsonInt64(element, "DownType") & 0xFF);
        item.DownKind = TupDownKind(JsonInt64(element, "DownKind") & 0xFF);
    }
}

} // namespace zel
