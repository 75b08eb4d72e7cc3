/*
 * Reads values out of nlohmann::json documents by the rules the header states. member finds a key
 * only on an object and returns null otherwise, and every accessor builds on it and on
 * JsonValueText. Integers always pass through text and DecimalInt64, so numbers written as JSON
 * numbers or as strings follow one rule.
 */
#include "catalogue/JsonValues.h"

namespace zel {

namespace {

const Json *member(const Json &object, const char *key)
{
    // On anything that is not an object the lookup returns null, so keys on arrays, strings or
    // null read as absent.
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

} // namespace

bool JsonHas(const Json &object, const char *key)
{
    return member(object, key) != nullptr;
}

QString JsonValueText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Numbers and Booleans give their JSON text, e.g. true gives "true" and 1.5 gives "1.5". Null,
    // arrays and objects give empty text.
    if (value.is_number() || value.is_boolean())
        return QString::fromStdString(value.dump());
    return {};
}

QString JsonText(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    return value ? JsonValueText(*value) : QString();
}

QStringList JsonTextList(const Json &object, const char *key)
{
    QStringList list;
    const Json *value = member(object, key);
    if (value == nullptr || !value->is_array())
        return list;
    for (const Json &element : *value) {
        // Nested arrays, objects and null elements read as empty, so they are dropped along with
        // blank strings.
        const QString text = JsonValueText(element).trimmed();
        if (!text.isEmpty())
            list.append(text);
    }
    return list;
}

qint64 JsonInt64(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (value == nullptr)
        return 0;
    // Booleans are handled first because their text, "true", holds no decimal integer.
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    // For example, "12" and 12 both give 12, while 1.5 gives its text "1.5", which gives 0.
    return DecimalInt64(JsonValueText(*value)).value_or(0);
}

int JsonInt(const Json &object, const char *key)
{
    // The conversion through quint32 keeps the low 32 bits. For example, 4294967297 gives 1 and
    // 4294967295 gives -1.
    return int(quint32(JsonInt64(object, key)));
}

std::optional<qint64> DecimalInt64(const QString &text)
{
    bool ok = false;
    // An overflow beyond 64 bits makes ok false, so the result is nullopt.
    const qint64 n = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<int> DecimalInt(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace zel
