/*
 * Keeps up to five remembered logins as one JSON document, enciphered to hexadecimal under a
 * single ini value. Every public method loads the ini through the ProfileAccess pair, deciphers
 * the value, parses it with parseDocument, edits the nlohmann document and writes it back through
 * writeValue, which enciphers and saves. A ZelError is handled differently by each reader:
 * readRepaired rewrites a shortened copy, SavLoginInfm only logs it, removeAccount returns nullopt
 * and readPlain passes it on.
 */
#include "account/RememberedAccountsStore.h"

#include "core/DesText.h"
#include "core/Log.h"
#include "core/ZelError.h"

#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace zel {

const QString RememberedAccountsStore::kKey = QStringLiteral("tQm7vDk2Xa");

namespace {

const QString kSection = QStringLiteral("UerID");
const QString kName = QStringLiteral("pams");
// The profile functions hand back no more of a value than this.
constexpr qsizetype kProfileValueLimit = 2047;

// Parsing runs with exceptions off, so bad text yields a discarded value; that fails is_object and
// becomes a ZelError like any other rejected shape. A missing Username is added as an empty array
// so that callers can index it, but a Username that is present and not an array is refused.
json parseDocument(const QString &text)
{
    json doc = json::parse(text.toStdString(), nullptr, false);
    if (!doc.is_object() || (doc.contains("Username") && !doc["Username"].is_array()))
        throw ZelError(QStringLiteral("remembered accounts: not a document"));
    if (!doc.contains("Username"))
        doc["Username"] = json::array();
    return doc;
}

// A string comes back as it is and an integer as its decimal digits, so acount 12345 reads as
// "12345". A missing member, or one of any other kind (float, bool, null, object), reads as empty
// text.
QString textMember(const json &record, const char *name)
{
    const auto it = record.find(name);
    if (it == record.end())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number_integer())
        return QString::number(it->get<qint64>());
    return {};
}

// doc must come from parseDocument, which guarantees the Username array that the const operator[]
// reads.
QList<AccountRecord> recordsOf(const json &doc)
{
    QList<AccountRecord> records;
    for (const json &r : doc["Username"]) {
        if (!r.is_object())
            continue;
        AccountRecord record;
        record.acount = textMember(r, "acount");
        record.Pw = textMember(r, "Pw");
        record.gSrvid = textMember(r, "gSrvid");
        record.ResolutionRatio = textMember(r, "ResolutionRatio");
        const auto box = r.find("comBoxInfo");
        if (box != r.end() && box->is_number_integer())
            record.comBoxInfo = int(box->get<qint64>());
        records.append(record);
    }
    return records;
}

// Sets every member except acount, so updating a known record and building a new one share this
// code. The password is stored only when check is 1; any other value stores empty text.
void fillRecord(json &r, const QString &Pw, int check, const TLinkServerNode &node)
{
    r["Pw"] = (check == 1 ? Pw : QString()).toStdString();
    r["ResolutionRatio"] = node.ResolutionRatio.toStdString();
    r["comBoxInfo"] = node.comBoxInfo;
    r["gSrvid"] = node.gSrvid.toStdString();
}

json newRecord(const QString &acount, const QString &Pw, int check, const TLinkServerNode &node)
{
    json r = {{"acount", acount.toStdString()}};
    fillRecord(r, Pw, check, node);
    return r;
}

QString documentText(const json &doc)
{
    return QString::fromStdString(doc.dump());
}

// Keeps what precedes the first five closing braces and closes the array and the object: a
// document that was cut short keeps its first five records.
QString repairedText(const QString &text)
{
    // Text without a final brace gets one so that its last piece is closed too. For example, "a}b"
    // becomes "a}b}", which splits into "a", "b" and "". The loop then emits "a}", "b}" and "}",
    // plus two more lone "}" once the pieces run out.
    const QString closed = text.endsWith(u'}') ? text : text + u'}';
    const QStringList pieces = closed.split(u'}');
    QString out;
    for (int i = 0; i < RememberedAccountsStore::kMaxRecords; ++i)
        out += (i < pieces.size() ? pieces[i] : QString()) + u'}';
    return out + QStringLiteral("]}");
}

} // namespace

// iniPath() is called at each load, so a changed game directory takes effect at the next access.
RememberedAccountsStore::RememberedAccountsStore(std::function<QString()> iniPath)
    : m_access{[iniPath] { return ProfileFile(iniPath()); }, [](const ProfileFile &ini) { return ini.save(); }}
{}

RememberedAccountsStore::RememberedAccountsStore(ProfileAccess access) : m_access(std::move(access)) {}

bool RememberedAccountsStore::hasSection() const
{
    return m_access.load().hasSection(kSection);
}

QString RememberedAccountsStore::readValue(const QString &defaultValue) const
{
    return valueOf(m_access.load(), defaultValue);
}

QString RememberedAccountsStore::valueOf(const ProfileFile &ini, const QString &defaultValue)
{
    return ini.readString(kSection, kName, defaultValue).left(kProfileValueLimit);
}

bool RememberedAccountsStore::writeValue(ProfileFile &ini, const QString &documentText) const
{
    ini.writeString(kSection, kName, EncryptStrToHex(documentText, kKey));
    return m_access.save(ini);
}

QList<AccountRecord> RememberedAccountsStore::readRepaired() const
{
    ProfileFile ini = m_access.load();
    // Deciphering happens outside the try, so a value that is not hexadecimal sends its ZelError
    // to the caller without repair.
    const QString text = DecryptStrFromHex(valueOf(ini, QStringLiteral("1")), kKey);
    try {
        return recordsOf(parseDocument(text));
    } catch (const ZelError &) {
        // The file is loaded again instead of reusing ini, so the second parse reads what the save
        // left; if that also fails, the ZelError reaches the caller.
        writeValue(ini, repairedText(text));
    }
    return recordsOf(parseDocument(DecryptStrFromHex(readValue(QStringLiteral("1")), kKey)));
}

std::optional<QList<AccountRecord>> RememberedAccountsStore::readPlain() const
{
    const QString value = readValue(QString());
    if (value.isEmpty())
        return std::nullopt;
    return recordsOf(parseDocument(DecryptStrFromHex(value, kKey)));
}

void RememberedAccountsStore::SavLoginInfm(const QString &acount, const QString &Pw, int check,
                                           const TLinkServerNode &node) const
{
    try {
        // One read of the file serves the whole save.
        ProfileFile ini = m_access.load();
        if (!ini.hasSection(kSection)) {
            writeValue(ini, documentText(json{{"Username", json::array({newRecord(acount, Pw, check, node)})}}));
            return;
        }
        json doc = parseDocument(DecryptStrFromHex(valueOf(ini, QString()), kKey));
        json &records = doc["Username"];
        bool matched = false;
        // Every record with this account is updated, not only the first, and the whole document is
        // written after each match.
        for (json &r : records) {
            if (!r.is_object() || textMember(r, "acount") != acount)
                continue;
            fillRecord(r, Pw, check, node);
            writeValue(ini, documentText(doc));
            matched = true;
        }
        if (matched)
            return;
        // With five records the front one (the oldest) is dropped before appending, so the count
        // stays at five. Only one record goes per save, so a document already holding six stays at
        // six.
        if (records.size() >= std::size_t(kMaxRecords))
            records.erase(records.begin());
        records.push_back(newRecord(acount, Pw, check, node));
        writeValue(ini, documentText(doc));
    } catch (const ZelError &) {
        WriteLog(QStringLiteral("comboox存储账号密码错误"));
    }
}

std::optional<QList<AccountRecord>> RememberedAccountsStore::removeAccount(const QString &acount) const
{
    ProfileFile ini = m_access.load();
    const QString value = valueOf(ini, QString());
    if (value.isEmpty())
        return std::nullopt;
    try {
        json doc = parseDocument(DecryptStrFromHex(value, kKey));
        json &records = doc["Username"];
        // Only the first match is removed: the method returns right after the erase, and the list
        // it returns comes from the edited document.
        for (auto it = records.begin(); it != records.end(); ++it) {
            if (it->is_object() && textMember(*it, "acount") == acount) {
                records.erase(it);
                writeValue(ini, documentText(doc));
                return recordsOf(doc);
            }
        }
    } catch (const ZelError &) {
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace zel
