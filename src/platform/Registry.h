#pragma once

#include <QString>

#include <optional>

namespace zel {

// The machine-wide key/name/value store (the registry under HKEY_LOCAL_MACHINE on Windows; on
// this platform a small file in the user's configuration folder). Keys and names are matched
// without regard to case.
class Registry {
public:
    // nullopt when the key cannot be opened; an empty text when the key has no such value.
    static std::optional<QString> read(const QString &key, const QString &name);
    // False when the value could not be stored.
    static bool write(const QString &key, const QString &name, const QString &value);
};

} // namespace zel
