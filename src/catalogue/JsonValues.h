#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace zel {

// How the publisher's documents are read: keys matched exactly; an absent key reads as empty
// text or 0; a text view of a number or Boolean is its JSON text. An integer view is the decimal
// integer that the text view holds (a Boolean reads 1 or 0), and 0 when it holds none: a
// fraction, an exponent or a value beyond 64 bits is no integer, whichever way it was written.
using Json = nlohmann::json;

QString JsonText(const Json &object, const char *key);
qint64 JsonInt64(const Json &object, const char *key);
int JsonInt(const Json &object, const char *key); // the low 32 bits
bool JsonHas(const Json &object, const char *key);

// The text views of an array's elements, empty ones left out; empty when the key is absent or
// holds no array.
QStringList JsonTextList(const Json &object, const char *key);

// The text view of one value (not a member).
QString JsonValueText(const Json &value);

// The decimal integer a text holds: optional surrounding blanks and sign, digits only ("$" and
// "0x" forms are not integers here). Numbers kept as text (ports, states, ids) go through the
// same rule as the integer views above, so a key reads the same wherever it is used.
std::optional<qint64> DecimalInt64(const QString &text);
std::optional<int> DecimalInt(const QString &text); // only when the value fits 32 bits

} // namespace zel
