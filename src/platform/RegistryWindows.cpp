#include "platform/Registry.h"

#include <QStringList>

#include <windows.h>

#include <algorithm>
#include <string>

namespace zel {

namespace {

// Keys are written like absolute paths ("\SOFTWARE\..."); the registry wants them relative to
// the root key, without empty parts.
std::wstring subKey(const QString &key)
{
    return key.split(u'\\', Qt::SkipEmptyParts).join(u'\\').toStdWString();
}

} // namespace

std::optional<QString> Registry::read(const QString &key, const QString &name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey(key).c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    const std::wstring valueName = name.toStdWString();
    QString value;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(handle, valueName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS
        && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(handle, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(data.data()),
                             &size)
            == ERROR_SUCCESS) {
            // A stored value need not end in a terminator, and may hold one before its end.
            data.resize(std::min<size_t>(size / sizeof(wchar_t), data.size()));
            value = QString::fromWCharArray(data.c_str());
        }
    }
    RegCloseKey(handle);
    return value;
}

bool Registry::write(const QString &key, const QString &name, const QString &value)
{
    // Without the rights to make or write the key the value is simply not stored.
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, subKey(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &handle, nullptr)
        != ERROR_SUCCESS)
        return false;
    const std::wstring data = value.toStdWString();
    const LONG result = RegSetValueExW(handle, name.toStdWString().c_str(), 0, REG_SZ,
                                       reinterpret_cast<const BYTE *>(data.c_str()),
                                       DWORD((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

} // namespace zel
