/*
 * Wraps one parsed JSON reply in a shared, read-only document and reads members along fixed paths
 * such as data.ext.small_list. Lookups go through member, so a missing member or a non-object
 * parent gives null and never throws. Only textOf and intOf judge the final value: null reads as
 * empty text or 0, and any other wrong type throws a ZelError naming the member.
 */
#include "account/AccountAnswer.h"

#include "core/ZelError.h"

#include <nlohmann/json.hpp>

#include <limits>

using json = nlohmann::json;

namespace zel {

struct AccountAnswer::Document {
    json root;
};

namespace {

const json kNull;

const json &member(const json &object, const char *name)
{
    // A parent that is not an object yields null too, so data.ext.name reads as empty when data is
    // missing or is a string.
    if (!object.is_object())
        return kNull;
    const auto it = object.find(name);
    return it == object.end() ? kNull : *it;
}

ZelError wrongType(const char *name)
{
    return ZelError(QStringLiteral("“%1”的类型不符").arg(QLatin1String(name)));
}

QString textOf(const json &value, const char *name)
{
    if (value.is_null())
        return {};
    // Integers count as text, so a uid sent as 12345 reads as "12345"; floats, booleans, arrays
    // and objects throw.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    throw wrongType(name);
}

int intOf(const json &value, const char *name)
{
    if (value.is_null())
        return 0;
    if (value.is_number_integer()) {
        const qint64 n = value.get<qint64>();
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return int(n);
    } else if (value.is_string()) {
        bool ok = false;
        // Numeric strings are accepted after trimming, so " 2 " gives 2. "2.0", "" and integers
        // outside int (3000000000) throw.
        const int n = QString::fromStdString(value.get<std::string>()).trimmed().toInt(&ok);
        if (ok)
            return n;
    }
    throw wrongType(name);
}

} // namespace

std::optional<AccountAnswer> AccountAnswer::Parse(const QString &text)
{
    auto doc = std::make_shared<Document>();
    // Parsing runs without exceptions; malformed text gives a discarded value, which is not an
    // object, so it returns nullopt just as a JSON array would.
    doc->root = json::parse(text.toStdString(), nullptr, false);
    if (!doc->root.is_object())
        return std::nullopt;
    return AccountAnswer(std::move(doc));
}

QString AccountAnswer::msg() const
{
    return textOf(member(m_doc->root, "msg"), "msg");
}

int AccountAnswer::code() const
{
    return intOf(member(m_doc->root, "code"), "code");
}

bool AccountAnswer::hasData() const
{
    return member(m_doc->root, "data").is_object();
}

QString AccountAnswer::dataText(const char *name) const
{
    return textOf(member(member(m_doc->root, "data"), name), name);
}

int AccountAnswer::dataInt(const char *name) const
{
    return intOf(member(member(m_doc->root, "data"), name), name);
}

bool AccountAnswer::hasExt() const
{
    const json &data = member(m_doc->root, "data");
    return data.is_object() && data.contains("ext");
}

QString AccountAnswer::extText(const char *name) const
{
    return textOf(member(member(member(m_doc->root, "data"), "ext"), name), name);
}

std::optional<QList<SubAccount>> AccountAnswer::smallList() const
{
    const json &list = member(member(member(m_doc->root, "data"), "ext"), "small_list");
    if (!list.is_array())
        return std::nullopt;
    QList<SubAccount> accounts;
    for (const json &item : list) {
        // Non-object entries are skipped, but one object with a wrongly typed nickname or small_id
        // throws for the whole list.
        if (!item.is_object())
            continue;
        accounts.append({textOf(member(item, "nickname"), "nickname"), intOf(member(item, "small_id"), "small_id")});
    }
    return accounts;
}

} // namespace zel
