/*
 * Keeps the registry's values in one INI file, read and written through QSettings. Key and name
 * are lowercased and joined with slashes, so lookups ignore case.
 */
#include "platform/Registry.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace zel {

namespace {

QString storePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/ZelLogin/registry.ini");
}

QString settingsKey(const QString &key, const QString &name)
{
    // Example: the key "\SOFTWARE\Zel" with the name "Path" gives "software/zel/path"; empty parts
    // from leading or doubled backslashes are dropped.
    QStringList parts = key.toLower().split(u'\\', Qt::SkipEmptyParts);
    parts.append(name.toLower());
    return parts.join(u'/');
}

} // namespace

std::optional<QString> Registry::read(const QString &key, const QString &name)
{
    const QFileInfo file(storePath());
    // Every key opens while the store can be read, or made where it is missing.
    const bool opens =
        file.exists() ? file.isFile() && file.isReadable() : QDir().mkpath(file.absolutePath());
    if (!opens)
        return std::nullopt;
    const QSettings store(file.filePath(), QSettings::IniFormat);
    if (store.status() != QSettings::NoError)
        return std::nullopt;
    // A value that was never stored comes back as an empty text, not nullopt.
    return store.value(settingsKey(key, name)).toString();
}

bool Registry::write(const QString &key, const QString &name, const QString &value)
{
    QDir().mkpath(QFileInfo(storePath()).absolutePath());
    QSettings store(storePath(), QSettings::IniFormat);
    store.setValue(settingsKey(key, name), value);
    // sync writes at once, so the status that follows reflects this write.
    store.sync();
    return store.status() == QSettings::NoError;
}

} // namespace zel
