// Hostile remembered-account documents through every operation that reads one back from the
// game's ini file: the repairing read, the plain read, a save and a removal. First byte bit 0:
// the rest is the whole ini file (odd) or the deciphered document's ANSI bytes, enciphered here
// and stored as the value (even, so the parser sees the fuzzer's bytes); bit 2 picks the reads
// (clear) or a repairing read followed by a save and a removal (set); bit 1 picks whether the
// save keeps the password. Nothing but ZelError may escape, and what reads back must agree with
// what was just read or written. The ini file lives in memory and every save is read back from
// its bytes, as from the disk.
#include "account/RememberedAccountsStore.h"
#include "core/DesText.h"
#include "core/ProfileFile.h"
#include "core/ZelError.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

const QString kIniName = QStringLiteral("launcher.ini");

bool sameRecords(const QList<zel::AccountRecord> &a, const QList<zel::AccountRecord> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].acount != b[i].acount || a[i].Pw != b[i].Pw || a[i].gSrvid != b[i].gSrvid
            || a[i].ResolutionRatio != b[i].ResolutionRatio || a[i].comBoxInfo != b[i].comBoxInfo)
            return false;
    }
    return true;
}

std::optional<QList<zel::AccountRecord>> plainOrNothing(const zel::RememberedAccountsStore &store)
{
    try {
        return store.readPlain();
    } catch (const zel::ZelError &) {
        return std::nullopt;
    }
}

QByteArray iniFile(const uint8_t *data, size_t size)
{
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] & 1)
        return rest;
    // The store reads the value as ANSI hex of DES cipher text; enciphering the bytes directly
    // skips a round trip through Unicode that would change them.
    static const QByteArray key = zel::RememberedAccountsStore::kKey.toLatin1();
    QByteArray cipher;
    try {
        cipher = zel::DesEncryptStr(rest, key);
    } catch (const zel::ZelError &) {
        return {};
    }
    return "[UerID]\r\npams=" + cipher.toHex().toUpper() + "\r\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray content = iniFile(data, size);
    if (content.isNull())
        return 0;
    zel::ProfileFile stored = zel::ProfileFile::FromBytes(kIniName, content);
    const zel::RememberedAccountsStore store{zel::RememberedAccountsStore::ProfileAccess{
        [&] { return stored; },
        [&](const zel::ProfileFile &ini) {
            stored = zel::ProfileFile::FromBytes(kIniName, ini.bytes());
            return true;
        }}};

    if (!(data[0] & 4)) {
        // A document the repairing read accepted is the stored one from then on: a plain read
        // must find the same records.
        try {
            const QList<zel::AccountRecord> repaired = store.readRepaired();
            const std::optional<QList<zel::AccountRecord>> plain = store.readPlain();
            if (!plain || !sameRecords(*plain, repaired))
                std::abort();
        } catch (const zel::ZelError &) {
        }
        return 0;
    }

    try {
        store.readRepaired();
    } catch (const zel::ZelError &) {
    }

    const bool keepPassword = data[0] & 2;
    const QString account = QStringLiteral("fuzz账号");
    const zel::TLinkServerNode node{QStringLiteral("1024*768"), 3, QStringLiteral("101")};
    store.SavLoginInfm(account, QStringLiteral("secret"), keepPassword ? 1 : 2, node);

    // When the document reads after the save, every record of the saved account carries the
    // save's values, and the removal takes out exactly one record.
    const std::optional<QList<zel::AccountRecord>> saved = plainOrNothing(store);
    if (!saved)
        return 0;
    qsizetype found = 0;
    for (const zel::AccountRecord &record : *saved) {
        if (record.acount != account)
            continue;
        ++found;
        if (record.Pw != (keepPassword ? QStringLiteral("secret") : QString()) || record.gSrvid != node.gSrvid
            || record.ResolutionRatio != node.ResolutionRatio || record.comBoxInfo != node.comBoxInfo)
            std::abort();
    }
    if (found == 0)
        std::abort();
    const std::optional<QList<zel::AccountRecord>> left = store.removeAccount(account);
    if (!left || left->size() != saved->size() - 1)
        std::abort();
    return 0;
}
