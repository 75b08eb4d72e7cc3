/*
 * Small file-system, version and registry helpers for the launcher. They check for an installed
 * client folder, compare dotted versions, list matching files in sorted order, and read and write
 * registry values, logging each access and keeping kind 2 values as decimal text.
 */
#include "shell/Helpers.h"

#include "core/Log.h"
#include "core/StrToInt.h"
#include "platform/NativePath.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>

namespace zel {

bool IsGameClientDir(const QString &dir)
{
    // Dir is concatenated with no separator added, so it must already end in one. All three
    // entries must be present: the two folders as folders and the DLL as a file.
    return QFileInfo(ToNativePath(dir + QStringLiteral("ZelQarix"))).isDir()
           && QFileInfo(ToNativePath(dir + QStringLiteral("ZelQarix\\ui"))).isDir()
           && QFileInfo(ToNativePath(dir + QStringLiteral("ZelQarix\\libcrypto-1_1.dll"))).isFile();
}

int CompareVersion(const QString &a, const QString &b)
{
    const QStringList left = a.split(u'.');
    const QStringList right = b.split(u'.');
    // Example: "1.2" against "1.2.0" gives -2 before any part is compared, and "1.2.10" against
    // "1.2.9" gives 1 at the third part.
    if (left.size() != right.size())
        return -2;
    for (qsizetype i = 0; i < left.size(); ++i) {
        const int x = StrToInt(left[i]).value_or(-1);
        const int y = StrToInt(right[i]).value_or(-1);
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

void ListFiles(QStringList &list, const QString &mask)
{
    // Hidden and system files are listed too, and names sort ignoring case; a folder that does not
    // exist leaves the list empty.
    list.clear();
    const QFileInfo pattern(ToNativePath(mask));
    QDir dir = pattern.dir();
    if (!dir.exists())
        return;
    dir.setNameFilters({pattern.fileName()});
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : dir.entryInfoList())
        list.append(entry.absoluteFilePath());
}

bool ReadRegValue(int kind, const QString &key, const QString &name, QString &value)
{
    bool read = true;
    if (const auto stored = Registry::read(key, name)) {
        // An empty kind 2 value takes the text branch, so it reads as empty and the read fails
        // without any number check.
        if (kind != 2 || stored->isEmpty())
            value = stored->trimmed();
        else if (const auto number = StrToInt(*stored))
            value = QString::number(*number);
        else
            read = false;
    }
    WriteLog(QStringLiteral("读取注册表路径 %1 %2 (%3)").arg(key, name, value));
    return read && !value.isEmpty();
}

bool WriteRegValue(int kind, const QString &key, const QString &name, const QString &value)
{
    WriteLog(QStringLiteral("写入注册表路径 %1 %2 (%3)").arg(key, name, value));
    // A kind 2 value that is not a number is written as 0, though the log shows the text as given.
    const QString stored = kind == 2 ? QString::number(StrToInt(value).value_or(0)) : value;
    return Registry::write(key, name, stored);
}

} // namespace zel
