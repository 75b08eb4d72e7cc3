#pragma once

#include "core/Globals.h"
#include "core/ProfileFile.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zel {

struct AccountRecord {
    QString acount;
    QString Pw;
    QString gSrvid;
    QString ResolutionRatio;
    int comBoxInfo = -1;
};

// The remembered accounts: a JSON document ("Username": records, oldest first) kept enciphered
// under "UerID"/"pams" in the game's launcher.ini. The file is read again at every access
// because the game directory may change during a run.
class RememberedAccountsStore {
public:
    static constexpr int kMaxRecords = 5;
    static const QString kKey;

    // Where the ini file comes from and goes back to.
    struct ProfileAccess {
        std::function<ProfileFile()> load;
        std::function<bool(const ProfileFile &)> save;
    };

    // The file at iniPath(), asked for at every access.
    explicit RememberedAccountsStore(std::function<QString()> iniPath);
    explicit RememberedAccountsStore(ProfileAccess access);

    bool hasSection() const;

    // The records, a missing value read as "1"; a document that does not parse is cut back to
    // its first five records and written back first. Throws ZelError when even that does not
    // parse (or the value is not hexadecimal).
    QList<AccountRecord> readRepaired() const;
    // The records without repair; nullopt when the value is empty. Throws ZelError when it does
    // not read.
    std::optional<QList<AccountRecord>> readPlain() const;

    // Remembers one login: the password when check is 1, an empty one when 2. A known account
    // keeps its place; a new one is appended, pushing out the oldest beyond five. Failures are
    // logged, never raised.
    void SavLoginInfm(const QString &acount, const QString &Pw, int check, const TLinkServerNode &node) const;

    // Forgets the first record of that account; the records left, or nullopt when nothing was
    // removed (no document, an unreadable one, or no such account).
    std::optional<QList<AccountRecord>> removeAccount(const QString &acount) const;

private:
    QString readValue(const QString &defaultValue) const;
    static QString valueOf(const ProfileFile &ini, const QString &defaultValue);
    bool writeValue(ProfileFile &ini, const QString &documentText) const;

    ProfileAccess m_access;
};

} // namespace zel
