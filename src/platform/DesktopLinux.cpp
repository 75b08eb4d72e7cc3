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

bool CreateDesktopShortcut(const QString &target, const QString &title)
{
    const QString desktop = GetShellFolder(QStringLiteral("Desktop"));
    if (desktop.isEmpty() || !QDir().mkpath(desktop))
        return false;
    const QString link = QDir(desktop).filePath(title + QStringLiteral(".desktop"));
    if (QFileInfo::exists(link))
        return true;
    const QString program = ToNativePath(target);
    // Exec quoting of the desktop entry format: backslash, quote, backtick and dollar escaped.
    QString quoted = program;
    for (const char *c : {"\\", "\"", "`", "$"})
        quoted.replace(QLatin1String(c), QLatin1String("\\") + QLatin1String(c));
    const QString entry =
        QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nComment=%1\nExec=\"%2\"\n"
                       "Path=%3\nIcon=%4\nTerminal=false\n")
            .arg(title, quoted, QFileInfo(program).absolutePath(), program);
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

} // namespace zel
