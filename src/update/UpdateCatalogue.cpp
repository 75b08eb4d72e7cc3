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
#include <QSaveFile>

namespace zel {

QString UpdateDestinationFolder(const QString &path, const QString &resFolder, const QString &root)
{
    QString folder = path;
    if (!folder.endsWith(u'\\'))
        folder += u'\\';
    if (folder.startsWith(u'$')) {
        QString resource = resFolder;
        if (!resource.isEmpty() && !resource.endsWith(u'\\'))
            resource += u'\\';
        folder = resource + folder.mid(1);
    } else if (folder.startsWith(QStringLiteral(".\\"))) {
        folder = folder.mid(2);
    }
    QString base = root;
    if (!base.endsWith(u'\\') && !base.endsWith(u'/'))
        base += u'\\';
    QString full = base + folder;
    return full.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
}

bool IsOutOfDate(const TUpdateItem &item, const QString &resFolder, const QString &root)
{
    const QString file = ToNativePath(UpdateDestinationFolder(item.Path, resFolder, root) + item.FileName);
    if (!QFileInfo::exists(file))
        return true;
    if (item.Code.isEmpty())
        return false;
    try {
        return MD5OfFile(file).compare(item.Code, Qt::CaseInsensitive) != 0;
    } catch (const ZelError &) {
        return true;
    }
}

UpdateCatalogue::UpdateCatalogue(TServerInfo &root, const QString &dirMd5Path, int stallMs)
    : m_root(root), m_dirMd5Path(dirMd5Path), m_stallMs(stallMs)
{}

void UpdateCatalogue::loadRecorded()
{
    m_recorded.clear();
    m_recordedUpper.clear();
    QFile file(ToNativePath(m_dirMd5Path));
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString md5 = AnsiCodec::toUnicode(line.endsWith('\r') ? line.chopped(1) : line);
        if (!md5.isEmpty()) {
            m_recorded.append(md5);
            m_recordedUpper.insert(md5.toUpper());
        }
    }
}

bool UpdateCatalogue::seen(const QString &md5) const
{
    const QString upper = md5.toUpper();
    return m_thisRun.contains(upper) || m_recordedUpper.contains(upper);
}

void UpdateCatalogue::ItemCurrent(const QString &md5)
{
    loadRecorded();
    if (m_recordedUpper.contains(md5.toUpper()))
        return;
    m_recorded.append(md5);
    QByteArray content;
    for (const QString &line : m_recorded)
        content += AnsiCodec::fromUnicode(line) + "\r\n";
    QSaveFile file(ToNativePath(m_dirMd5Path));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        WriteLog(QStringLiteral("DirMd5.txt %1: %2").arg(m_dirMd5Path, file.errorString()));
}

void UpdateCatalogue::DoUpdate(const QString &address, bool headerOnly)
{
    WriteLog(QStringLiteral(" GetUpdate ") + address);
    QNetworkAccessManager manager;
    const HttpFetched answer = FetchBlocking(manager, QNetworkRequest(QUrl(address)), m_stallMs);
    if (answer.ok)
        Apply(QString::fromUtf8(answer.body), headerOnly);
}

void UpdateCatalogue::Apply(const QString &text, bool headerOnly)
{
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
    loadRecorded();
    m_root.LoginVerURL = JsonText(document, "LoginURL");
    m_root.LoginVerFile = JsonText(document, "LoginVerFile");
    m_root.LoginVerMD5 = JsonText(document, "LoginVerMD5");
    m_root.LoginVerZip = JsonInt64(document, "LoginVerZip") == 1;
    m_root.DatVerURL = JsonText(document, "DatURL");
    m_root.DatVerFile = JsonText(document, "DatVerFile");
    m_root.DatVerMD5 = JsonText(document, "DatVerMD5");
    m_root.DatVerZip = JsonInt64(document, "DatVerZip") == 1;
    if (headerOnly || !JsonHas(document, "UpdateItem") || !document["UpdateItem"].is_array())
        return;
    for (const Json &element : document["UpdateItem"]) {
        const QString md5 = JsonText(element, "Md5");
        if (seen(md5))
            continue;
        m_thisRun.insert(md5.toUpper());
        TUpdateItem &item = m_root.UpdateItems.Add();
        item.Url = JsonText(element, "Url");
        item.Path = JsonText(element, "Path");
        item.FileName = JsonText(element, "FileName");
        item.Code = md5;
        item.Zip = JsonInt64(element, "Zip") == 1;
        item.DownType = quint8(JsonInt64(element, "DownType") & 0xFF);
    }
}

} // namespace zel
