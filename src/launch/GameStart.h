#pragma once

#include "core/Globals.h"
#include "core/MessageType.h"

#include <QString>

namespace zel {

// The server list's resource values handed to the game client.
struct ResourceValues {
    QString FgmPcResURL;
    QString FgmResVerWin;
    QString FresURL_win;
    QString FresVerPc;
};

// What the start action asks of the window around it.
class GameStartHost {
public:
    virtual ~GameStartHost() = default;
    virtual void ShowMessage(const QString &caption, const QString &text, bool errorIcon) = 0;
    virtual void Print(TMessageType type, const QString &message) = 0;
    // The account box's text (the account edit's when the skin has one) and the password's.
    virtual QString AccountText() = 0;
    virtual QString PasswordText() = 0;
    virtual bool SendLogin(const QString &account, const QString &password) = 0;
    virtual void SavePW(const QString &account, const QString &password) = 0;
    virtual int MaxClient() = 0;
    virtual ResourceValues Resources() = 0;
    // The client is running: the launcher ends.
    virtual void ExitLauncher() = 0;
};

// The resource task count handed to the client for the chosen download speed.
int ResTaskFor(int xnTask);
// The command line as the launcher logs it.
QString GameCommandLine(const QString &fenPath, int resTask);

// The start button: logs in when nobody is, and once the login allows it writes the
// environment file and starts the game client.
class GameStart {
public:
    GameStart(Globals &globals, GameStartHost &host, bool &boLoginSucess);
    void StartGame();

private:
    void launch();

    Globals &m_globals;
    GameStartHost &m_host;
    bool &m_loginSucess;
};

} // namespace zel
