#pragma once

#include "core/Globals.h"

namespace zel {

// The launcher settings file: the temporary folder, the title and ".ini" (launchers with the
// same title share it).
QString SettingsFileName(const QString &appTitle);
// The game's launcher.ini: below the launcher's own folder when it exists there, otherwise
// below the game directory; evaluated anew on every call.
QString GameIniFileName(const Globals &globals);

// What reading the settings asks of the remembered accounts once the skin is loaded.
class RememberedAccounts {
public:
    virtual ~RememberedAccounts() = default;
    virtual QString GetRememberedServerId() = 0;
    virtual void LoadRememberedAccounts() = 0;
};

// Reads the launcher settings file at path into the globals. accounts is null until the skin's
// remember-password box exists.
void ReadSettings(Globals &globals, RememberedAccounts *accounts, const QString &path);
// Writes the section "客户端" from the globals; false when the file could not be written.
bool WriteSettings(const Globals &globals, const QString &path);
// The same with the settings file of the globals' title.
inline void ReadSettings(Globals &globals, RememberedAccounts *accounts)
{
    ReadSettings(globals, accounts, SettingsFileName(globals.g_sAppTitle));
}
inline bool WriteSettings(const Globals &globals)
{
    return WriteSettings(globals, SettingsFileName(globals.g_sAppTitle));
}
// Writes the keys the game client reads from its launcher.ini; false when that failed (its
// folder must exist).
bool SaveGameIni(const Globals &globals);

// The windowed/full-screen switch: on means windowed.
bool FullScreenSwitchInitialState(const Globals &globals);
void FullScreenSwitchChanged(Globals &globals, bool on);

} // namespace zel
