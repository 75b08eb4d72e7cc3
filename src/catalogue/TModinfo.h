#pragma once

#include <QString>
#include <QStringList>

namespace zel {

struct TModDateItem {
    QString id, name, logo, srvlist, gameid, winURL, noticeURL, homeURL, helpURL, verifyURL;
    QString LoginURL, LoginVerMD5, LoginVerFile;
    quint8 LoginZip = 0;
    QString UpgradeSet;
    qint32 pcGradeSetting = 0;
};

// The mod information document: where the server list lives, the game id, the game's pages and
// the main client package.
class TModinfo {
public:
    // Loads a document. Text that is not JSON changes nothing; a document without a "modData"
    // array throws ZelError after the top-level keys were stored; an empty array keeps the
    // previous first element.
    void InitModinfo(const QString &source);

    QString resURL;
    QString resVer;
    QString refer;
    qint32 urlsuffix = 0;
    qint32 currVersion = 0;
    qint32 reviewVersion = 0;
    TModDateItem ModeItemAray;
    QString resUrl_pc;
    QStringList Mirrors; // bases of other servers that hold the client package as well

    QString Ver() const { return resVer; }
    QString resUrl_pcZip() const { return resUrl_pc; }
    QString WinUrl() const { return ModeItemAray.winURL; }
    QString ServerLstUrl() const { return ModeItemAray.srvlist; }
    void SetServerLstUrl(const QString &url) { ModeItemAray.srvlist = url; }
    QString NoticeUrl() const { return ModeItemAray.noticeURL; }
    QString HomeUrl() const { return ModeItemAray.homeURL; }
    QString HelpUrl() const { return ModeItemAray.helpURL; }
    QString verifyUrl() const { return ModeItemAray.verifyURL; }
    QString GameID() const { return ModeItemAray.gameid; }
    QString LoginUrl() const { return ModeItemAray.LoginURL; }
    QString LoginVerMD5() const { return ModeItemAray.LoginVerMD5; }
    QString LoginVerFile() const { return ModeItemAray.LoginVerFile; }
    bool LoginZip() const { return ModeItemAray.LoginZip == 1; }
};

} // namespace zel
