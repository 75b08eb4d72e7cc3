/*
 * Turns a catalogue item's Path and FileName into the file it installs under the download root,
 * and refuses any pair that would lead outside that root. relativeFolder resolves Path into the
 * folder text the destination rule uses. ItemDestination first rejects rooted or empty names. It
 * then checks that folder plus the name with staysInside before UpdateDestinationFolder joins it
 * to the root and ToNativePath converts it.
 */
#include "update/ItemDestination.h"

#include "platform/NativePath.h"

#include <QRegularExpression>

namespace zel {

namespace {

// The folder below the root, as the destination rule builds it.
QString relativeFolder(const QString &path, const QString &resFolder)
{
    QString folder = path;
    if (!folder.endsWith(u'\\'))
        folder += u'\\';
    if (folder.startsWith(u'$')) {
        QString resource = resFolder;
        if (!resource.isEmpty() && !resource.endsWith(u'\\'))
            resource += u'\\';
        // Example: Path "$maps" with resFolder "res" gives "res\maps\"; with an empty resFolder it
        // gives "maps\".
        return resource + folder.mid(1);
    }
    if (folder.startsWith(QStringLiteral(".\\")))
        return folder.mid(2);
    return folder;
}

// Windows drops trailing dots and blanks from a name, so ". ." or "..." may climb as ".." does.
bool climbs(const QString &component)
{
    // A lone "." (the folder itself) passes, and so does an empty component between doubled
    // separators; "..", ". " and "..." are refused.
    return component.size() > 1
           && std::all_of(component.begin(), component.end(), [](QChar c) { return c == u'.' || c == u' '; });
}

bool rooted(QStringView text)
{
    return text.startsWith(u'\\') || text.startsWith(u'/');
}

bool staysInside(const QString &relative)
{
    // Any colon is refused, which covers drive letters as well as stream names.
    if (relative.contains(u':'))
        return false;
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList components = relative.split(separators);
    return std::none_of(components.begin(), components.end(), climbs);
}

} // namespace

QString UpdateDestinationFolder(const QString &path, const QString &resFolder, const QString &root)
{
    QString base = root;
    if (!base.endsWith(u'\\') && !base.endsWith(u'/'))
        base += u'\\';
    QString full = base + relativeFolder(path, resFolder);
    // Collapses doubled separators such as the one an empty Path makes: root "C:\g\" plus "\"
    // becomes "C:\g\".
    return full.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
}

std::optional<QString> ItemDestination(const TUpdateItem &item, const QString &resFolder, const QString &root)
{
    const QString &name = item.FileName;
    if (name.isEmpty() || name.endsWith(u'\\') || name.endsWith(u'/') || rooted(name))
        return std::nullopt;
    // The climb check runs on the folder as relativeFolder resolves it, so a resource folder
    // substituted for "$" is checked along with Path.
    if (rooted(item.Path) || !staysInside(relativeFolder(item.Path, resFolder) + name))
        return std::nullopt;
    return ToNativePath(UpdateDestinationFolder(item.Path, resFolder, root) + name);
}

} // namespace zel
