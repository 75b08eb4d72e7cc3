#pragma once

#include "core/Globals.h"

#include <QString>

namespace zel {

// The start-up steps that need neither the window nor the network: finding the game
// directory, installing the launcher copy there with its data file and what it needs to run
// (its DLLs on Windows), the copy one level up, the game client by its description, and the
// desktop shortcut.
class StartupSteps {
public:
    // exePath: the running executable; dataFilePath: its data file.
    StartupSteps(Globals &globals, const QString &exePath, const QString &dataFilePath);

    // Sets g_sFenPath (and uHomePath to it), installs the launcher copy, copies the launcher one
    // level up when it runs inside the game directory, and restores the game client from an
    // executable of the game directory that describes itself as the game client.
    void LocateGameDirectory();

    // The desktop link titled sAppName. The catalogue's CreateShortCut flag decides whether one
    // is made; an existing link of that title is kept wherever it points. The link starts the
    // installed copy, or the running executable's name in the game directory where no copy was
    // installed (a launcher run inside a game client folder). Returns whether a link exists.
    bool CreateShortcut(bool createShortCut);

    // Where the game directory is recorded.
    static QString RegistryKey();
    static QString RegistryName(int appid);

private:
    void findGameDirectory();
    void installCopy();
    void copyToParent();
    void findGameClient();

    Globals &m_globals;
    QString m_exePath;
    QString m_dataFilePath;
    QString m_dir;      // the running executable's folder, with a trailing separator
    QString m_fileName; // the running executable's file name
    bool m_insideGameClient = false;
};

} // namespace zel
