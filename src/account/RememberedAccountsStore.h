#pragma once

#include "core/Globals.h"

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
// under "UerID"/"pams" in the game's launcher.ini. The file's path is asked for at every access
// because the game directory may change during a run.
class RememberedAccountsStore {
public:
    static constexpr int kMaxRecords = 5;
    static const QString kKey;

    explicit RememberedAccountsStore(std::function<QString()> iniPath);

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
    bool writeValue(const QString &documentText) const;

    std::function<QString()> m_iniPath;
};

} // namespace zel
