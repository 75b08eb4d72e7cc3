#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zel {

struct FormProperty;

// One item of a collection value: an optional order value, then properties.
struct FormCollectionItem {
    std::optional<qint64> order;
    QList<FormProperty> properties;
    bool operator==(const FormCollectionItem &other) const;
};

// A property value of a component stream, keeping the stream's own value type so that a tree
// read from a stream writes back to the same bytes.
struct FormValue {
    enum class Type : quint8 {
        Null = 0,
        List = 1,
        Int8 = 2,
        Int16 = 3,
        Int32 = 4,
        Extended = 5,
        String = 6,
        Ident = 7,
        False = 8,
        True = 9,
        Binary = 10,
        Set = 11,
        LString = 12,
        Nil = 13,
        Collection = 14,
        Single = 15,
        Currency = 16,
        Date = 17,
        WString = 18,
        Int64 = 19,
        Utf8String = 20,
        Double = 21,
    };

    Type type = Type::Null;
    qint64 integer = 0;              // Int8..Int64; Currency as the scaled 64-bit integer
    double real = 0;                 // Extended, Single, Date, Double
    QByteArray extended;             // Extended: the 10 bytes as stored
    QString text;                    // String, LString, Ident, WString, Utf8String
    QByteArray binary;               // Binary
    QStringList set;                 // Set
    QList<FormValue> list;           // List
    QList<FormCollectionItem> items; // Collection

    bool operator==(const FormValue &other) const;

    bool isInteger() const;
    bool isNumber() const;
    // Numbers of every numeric type as a double (currency unscaled); 0 for anything else.
    double toDouble() const;

    static FormValue fromInteger(qint64 value);        // the narrowest integer type that holds it
    static FormValue fromString(const QString &value); // the string type a modern writer picks
    static FormValue fromIdent(const QString &ident);  // True/False/nil/Null become their own types
    static FormValue fromExtended(double value);
    static FormValue fromBinary(const QByteArray &bytes);
};

struct FormProperty {
    QString name; // dotted for nested properties: "Font.Name", "Picture.Data"
    FormValue value;
    bool operator==(const FormProperty &other) const;
};

struct FormObject {
    enum Flag : quint8 { Inherited = 1, ChildPos = 2, Inline = 4 };
    quint8 flags = 0;
    qint64 childPos = 0; // meaningful with ChildPos
    QString className;
    QString name;
    QList<FormProperty> properties;
    QList<FormObject> children;

    bool operator==(const FormObject &other) const;

    const FormValue *property(QStringView propertyName) const;
};

// 80-bit extended floats as stored in streams.
double ExtendedToDouble(const QByteArray &tenBytes);
QByteArray DoubleToExtended(double value);

} // namespace zel
