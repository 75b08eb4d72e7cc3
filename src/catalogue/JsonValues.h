#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace zel {

// How the publisher's documents are read: keys matched exactly; an absent key reads as empty
// text or 0; a text view of a number or Boolean is its JSON text; an integer view of a text is
// its decimal value, or 0 when it holds none.
using Json = nlohmann::json;

QString JsonText(const Json &object, const char *key);
qint64 JsonInt64(const Json &object, const char *key);
int JsonInt(const Json &object, const char *key); // the low 32 bits
bool JsonHas(const Json &object, const char *key);

// The text view of one value (not a member).
QString JsonValueText(const Json &value);

} // namespace zel
