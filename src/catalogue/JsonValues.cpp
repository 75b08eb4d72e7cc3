#include "catalogue/JsonValues.h"

namespace zel {

namespace {

const Json *member(const Json &object, const char *key)
{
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
    if (value.is_number() || value.is_boolean())
        return QString::fromStdString(value.dump());
    return {};
}

QString JsonText(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    return value ? JsonValueText(*value) : QString();
}

qint64 JsonInt64(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (value == nullptr)
        return 0;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_float())
        return qint64(value->get<double>());
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    if (value->is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(value->get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

int JsonInt(const Json &object, const char *key)
{
    return int(quint32(JsonInt64(object, key)));
}

} // namespace zel
