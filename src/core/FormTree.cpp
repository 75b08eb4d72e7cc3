/*
 * Implements the form tree's value helpers: type tests and numeric conversion of FormValue,
 * factories that pick the stream type a value would be written with, field-by-field equality of
 * values, properties, collection items and objects, case-insensitive property lookup, and
 * conversion between doubles and 80-bit extended floats. Each factory fills only the field
 * matching the chosen type and leaves the others at their defaults, and equality compares every
 * field. An Extended value keeps both its ten stored bytes and a double, and fromExtended derives
 * the double from those bytes so the two agree.
 */
#include "core/FormTree.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace zel {

bool FormValue::isInteger() const
{
    return type == Type::Int8 || type == Type::Int16 || type == Type::Int32 || type == Type::Int64;
}

bool FormValue::isNumber() const
{
    return isInteger() || type == Type::Extended || type == Type::Single || type == Type::Currency
           || type == Type::Date || type == Type::Double;
}

double FormValue::toDouble() const
{
    if (isInteger())
        return double(integer);
    // Currency holds the value scaled by 10000, so an integer of 12345 gives 1.2345.
    if (type == Type::Currency)
        return double(integer) / 10000.0;
    if (isNumber())
        return real;
    return 0;
}

FormValue FormValue::fromInteger(qint64 value)
{
    FormValue v;
    v.integer = value;
    // Picks the narrowest range that holds the value: 100 becomes Int8, 200 becomes Int16, 70000
    // becomes Int32.
    if (value >= -128 && value <= 127)
        v.type = Type::Int8;
    else if (value >= -32768 && value <= 32767)
        v.type = Type::Int16;
    else if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
        v.type = Type::Int32;
    else
        v.type = Type::Int64;
    return v;
}

FormValue FormValue::fromString(const QString &value)
{
    FormValue v;
    v.text = value;
    const QByteArray utf8 = value.toUtf8();
    // When UTF-8 needs at least two bytes per UTF-16 unit the text is kept as WString: "é" is 2
    // bytes for 1 unit. "aé" is 3 bytes for 2 units, so it goes on to become Utf8String.
    if (utf8.size() >= 2 * value.size()) {
        v.type = Type::WString; // also the empty string
        return v;
    }
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii)
        v.type = Type::Utf8String;
    else
        v.type = utf8.size() <= 255 ? Type::String : Type::LString;
    return v;
}

FormValue FormValue::fromIdent(const QString &ident)
{
    FormValue v;
    // Matching ignores case, so "TRUE" and "true" both give True; any other identifier keeps its
    // text.
    if (ident.compare(u"False", Qt::CaseInsensitive) == 0)
        v.type = Type::False;
    else if (ident.compare(u"True", Qt::CaseInsensitive) == 0)
        v.type = Type::True;
    else if (ident.compare(u"nil", Qt::CaseInsensitive) == 0)
        v.type = Type::Nil;
    else if (ident.compare(u"Null", Qt::CaseInsensitive) == 0)
        v.type = Type::Null;
    else {
        v.type = Type::Ident;
        v.text = ident;
    }
    return v;
}

FormValue FormValue::fromExtended(double value)
{
    FormValue v;
    v.type = Type::Extended;
    v.extended = DoubleToExtended(value);
    // The double is read back from the ten bytes rather than copied from value, so real always
    // holds exactly what the stored bytes represent.
    v.real = ExtendedToDouble(v.extended);
    return v;
}

FormValue FormValue::fromBinary(const QByteArray &bytes)
{
    FormValue v;
    v.type = Type::Binary;
    v.binary = bytes;
    return v;
}

bool FormCollectionItem::operator==(const FormCollectionItem &o) const
{
    return order == o.order && properties == o.properties;
}

bool FormValue::operator==(const FormValue &o) const
{
    // real != real holds only for NaN, so two NaN values compare equal instead of a NaN value
    // being unequal to itself.
    return type == o.type && integer == o.integer && (real == o.real || (real != real && o.real != o.real))
           && extended == o.extended && text == o.text && binary == o.binary && set == o.set && list == o.list
           && items == o.items;
}

bool FormProperty::operator==(const FormProperty &o) const
{
    return name == o.name && value == o.value;
}

bool FormObject::operator==(const FormObject &o) const
{
    return flags == o.flags && childPos == o.childPos && className == o.className && name == o.name
           && properties == o.properties && children == o.children;
}

const FormValue *FormObject::property(QStringView propertyName) const
{
    // Returns the first match, or nullptr; the pointer points into properties and becomes invalid
    // when that list changes.
    for (const FormProperty &p : properties)
        if (p.name.compare(propertyName, Qt::CaseInsensitive) == 0)
            return &p.value;
    return nullptr;
}

double ExtendedToDouble(const QByteArray &tenBytes)
{
    // Any other size gives 0 instead of reading past the bytes.
    if (tenBytes.size() != 10)
        return 0;
    const quint64 mantissa = qFromLittleEndian<quint64>(tenBytes.constData());
    const quint16 top = qFromLittleEndian<quint16>(tenBytes.constData() + 8);
    const bool negative = top & 0x8000;
    const int exponent = top & 0x7FFF;
    double value;
    // With all exponent bits set, a mantissa with no bits below the explicit top bit is infinity
    // and anything else is NaN; shifting left by one drops that top bit.
    if (exponent == 0x7FFF)
        value = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::quiet_NaN();
    else
        value = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return negative ? -value : value;
}

QByteArray DoubleToExtended(double value)
{
    QByteArray bytes(10, '\0');
    quint64 mantissa = 0;
    // signbit keeps the sign of −0.0, which a comparison with zero would lose.
    quint16 top = std::signbit(value) ? 0x8000 : 0;
    const double magnitude = std::fabs(value);
    if (std::isnan(value)) {
        // NaN is written with the top two mantissa bits set, infinity with only the integer bit,
        // both with all exponent bits set.
        mantissa = 0xC000000000000000ULL;
        top |= 0x7FFF;
    } else if (std::isinf(value)) {
        mantissa = 0x8000000000000000ULL;
        top |= 0x7FFF;
    } else if (magnitude != 0) {
        int e = 0;
        // magnitude = fraction × 2^e; scaling by 2^64 puts the leading bit at bit 63. For 1.0,
        // fraction 0.5 and e 1 give mantissa 2^63 and exponent 16383, which ExtendedToDouble reads
        // back as 1.
        const double fraction = std::frexp(magnitude, &e); // [0.5, 1)
        mantissa = quint64(std::ldexp(fraction, 64));
        top |= quint16(e + 16382);
    }
    // Mantissa in bytes 0–7 and sign with exponent in bytes 8–9, little-endian, the layout
    // ExtendedToDouble reads.
    qToLittleEndian(mantissa, bytes.data());
    qToLittleEndian(top, bytes.data() + 8);
    return bytes;
}

} // namespace zel
