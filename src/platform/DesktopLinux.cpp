#include "platform/Desktop.h"

#include "platform/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace zel {

QString GetShellFolder(const QString &name)
{
    if (name.compare(u"Desktop", Qt::CaseInsensitive) == 0)
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return {};
}

namespace {

// A value of the desktop entry format: the backslash and line breaks escaped, so that a line
// break cannot start another key; other control characters have no place in a value.
QString entryValue(const QString &text)
{
    QString value;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            value += QStringLiteral("\\\\");
            break;
        case u'\n':
            value += QStringLiteral("\\n");
            break;
        case u'\r':
            value += QStringLiteral("\\r");
            break;
        case u'\t':
            value += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
                value += c;
        }
    }
    // Spaces after the equals sign are not part of the value.
    if (value.startsWith(u' '))
        value.replace(0, 1, QStringLiteral("\\s"));
    return value;
}

// One quoted argument of Exec: the quoting rule first, then "%" doubled (a field code
// otherwise), and the whole as an escaped value.
QString execArgument(const QString &argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'\\' || c == u'"' || c == u'`' || c == u'$')
            quoted += u'\\';
        quoted += c;
    }
    quoted.replace(u'%', QStringLiteral("%%"));
    return entryValue(u'"' + quoted + u'"');
}

} // namespace

bool CreateDesktopShortcut(const QString &target, const QString &title)
{
    const QString desktop = GetShellFolder(QStringLiteral("Desktop"));
    if (desktop.isEmpty() || !QDir().mkpath(desktop))
        return false;
    // A title is one file name on the desktop, never a path.
    QString fileName = title + QStringLiteral(".desktop");
    fileName.replace(u'/', u'_');
    const QString link = QDir(desktop).filePath(fileName);
    if (QFileInfo::exists(link))
        return true;
    const QString program = ToNativePath(target);
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nComment=%1\nExec=%2\n"
                                         "Path=%3\nIcon=%4\nTerminal=false\n")
                              .arg(entryValue(title), execArgument(program),
                                   entryValue(QFileInfo(program).absolutePath()), entryValue(program));
    QSaveFile file(link);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entry.toUtf8());
    if (!file.commit())
        return false;
    QFile::setPermissions(link, QFile::permissions(link) | QFile::ExeOwner | QFile::ExeUser);
    return true;
}

QString TempDirectory()
{
    QString path = QDir::tempPath();
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QStringList LauncherRuntimeFiles(const QString &)
{
    return {};
}

} // namespace zel
