#pragma once

#include "core/FormTree.h"
#include "core/ZelError.h"

#include <functional>
#include <optional>

namespace zel {

// A text form file that cannot be parsed: line and column are 1-based.
class FormTextError : public ZelError {
public:
    FormTextError(int line, int column, const QString &what);
    int line() const { return m_line; }

private:
    int m_line;
};

// Turns a binary value written as a file reference ("{@images/bg.png}") into its bytes.
// owner is the object the property belongs to (its class decides the payload layout).
using BinaryReferenceResolver =
    std::function<QByteArray(const FormObject &owner, const QString &propertyName, const QString &reference)>;

// Offers a file reference to write in place of a binary value's hexadecimal digits;
// nullopt keeps the digits.
using BinaryReferenceWriter = std::function<std::optional<QString>(
    const FormObject &owner, const QString &propertyName, const QByteArray &data)>;

// Parses the text form syntax. References need a resolver; without one they are an error.
FormObject ParseTextForm(const QString &text, const BinaryReferenceResolver &resolver = {});

// Writes the text form syntax: two spaces per level, CR LF line ends, long strings and binary
// data broken into lines as form designers write them.
QString WriteTextForm(const FormObject &root, const BinaryReferenceWriter &references = {});

// Text form files are UTF-8 with a byte-order mark, UTF-8, or ANSI (code page 936).
QString DecodeTextFormFile(QByteArrayView file);
// UTF-8, with a byte-order mark when the text is not pure ASCII.
QByteArray EncodeTextFormFile(const QString &text);

} // namespace zel
