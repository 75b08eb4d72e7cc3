/*
 * Converts between text form files and the FormObject tree. Parser is a recursive-descent reader
 * over one QString with a single position. Every token read first skips leading control and space
 * characters, and fail turns the position into a line and column for FormTextError. Binary values
 * written as {@reference} go to the caller's resolver, and TextWriter offers each binary value to
 * the caller's reference writer before falling back to hexadecimal. DecodeTextFormFile and
 * EncodeTextFormFile move between a file's bytes and the text the parser and writer use.
 */
#include "core/FormText.h"

#include "core/FormStream.h"
#include "core/Hex.h"
#include "platform/AnsiCodec.h"

#include <QStringDecoder>

#include <cmath>
#include <cstdio>
#include <limits>

namespace zel {

// Only the line is kept as a member; the column appears only in the message.
FormTextError::FormTextError(int line, int column, const QString &what)
    : ZelError(QStringLiteral("Text form error at line %1, column %2: %3").arg(line).arg(column).arg(what)),
      m_line(line)
{}

namespace {

using Type = FormValue::Type;

bool isSymbolStart(QChar c)
{
    return c == u'_' || c.isLetter();
}
bool isSymbolChar(QChar c)
{
    // Marks may continue an identifier but, per isSymbolStart, cannot begin one.
    return c == u'_' || c.isLetterOrNumber() || c.isMark();
}
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

class Parser {
public:
    Parser(const QString &text, const BinaryReferenceResolver &resolver) : m_text(text), m_resolver(resolver)
    {}

    FormObject parseFile()
    {
        // After the root object only white space may follow.
        FormObject root = parseObject(0);
        skipSpace();
        if (m_pos < m_text.size())
            fail(QStringLiteral("text after the root object's end"));
        return root;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        int line = 1;
        int column = 1;
        for (qsizetype i = 0; i < m_pos && i < m_text.size(); ++i) {
            if (m_text[i] == u'\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw FormTextError(line, column, what);
    }

    void skipSpace()
    {
        // Codes 1 to 32 count as white space. A zero character is not skipped, and inside a string
        // stringToken rejects it as invalid.
        while (m_pos < m_text.size() && m_text[m_pos].unicode() >= 1 && m_text[m_pos].unicode() <= 32)
            ++m_pos;
    }

    QChar peekChar()
    {
        skipSpace();
        // At the end of the text this returns a null QChar, which matches no token, so callers see
        // end of text as an unexpected character.
        return m_pos < m_text.size() ? m_text[m_pos] : QChar();
    }

    bool accept(QChar c)
    {
        if (peekChar() != c)
            return false;
        ++m_pos;
        return true;
    }

    void expect(QChar c)
    {
        if (!accept(c))
            fail(QStringLiteral("'%1' expected").arg(c));
    }

    bool atSymbol() { return isSymbolStart(peekChar()); }

    QString symbol()
    {
        if (!atSymbol())
            fail(QStringLiteral("identifier expected"));
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isSymbolChar(m_text[m_pos]))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    bool atKeyword(QStringView keyword)
    {
        if (!atSymbol())
            return false;
        // Reads the word and then restores the position, so testing for a keyword consumes
        // nothing.
        const qsizetype save = m_pos;
        const QString word = symbol();
        m_pos = save;
        return word.compare(keyword, Qt::CaseInsensitive) == 0;
    }

    // A child position or an item order: the binary stream holds these in at most 32 bits.
    qint64 position()
    {
        skipSpace();
        const qsizetype start = m_pos;
        const qint64 value = integer();
        // The check uses qint32 limits because the binary stream holds these values in at most 32
        // bits. The position goes back so the error points at the number.
        if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
            m_pos = start;
            fail(QStringLiteral("position out of range"));
        }
        return value;
    }

    bool atObjectStart() { return atKeyword(u"object") || atKeyword(u"inherited") || atKeyword(u"inline"); }

    qint64 integer()
    {
        skipSpace();
        const qsizetype start = m_pos;
        bool ok = false;
        qint64 value = 0;
        if (accept(u'$')) {
            const qsizetype digits = m_pos;
            // After '$' only hexadecimal digits count, and they are parsed unsigned. A lone "$"
            // leaves no digits, so ok stays false.
            while (m_pos < m_text.size() && HexDigit(m_text[m_pos].unicode()) >= 0)
                ++m_pos;
            value = qint64(m_text.mid(digits, m_pos - digits).toULongLong(&ok, 16));
        } else {
            // A sign is accepted only in decimal; "-" with no digits fails as "integer expected".
            if (m_pos < m_text.size() && m_text[m_pos] == u'-')
                ++m_pos;
            while (m_pos < m_text.size() && isDigit(m_text[m_pos]))
                ++m_pos;
            value = m_text.mid(start, m_pos - start).toLongLong(&ok);
        }
        if (!ok) {
            m_pos = start;
            fail(QStringLiteral("integer expected"));
        }
        return value;
    }

    FormObject parseObject(int depth)
    {
        if (depth > kMaxFormNesting)
            fail(QStringLiteral("nesting deeper than %1").arg(kMaxFormNesting));
        FormObject object;
        // Keywords ignore case, so "Object" and "INHERITED" are both accepted.
        const QString keyword = symbol().toLower();
        if (keyword == u"inherited")
            object.flags |= FormObject::Inherited;
        else if (keyword == u"inline")
            object.flags |= FormObject::Inline;
        else if (keyword != u"object")
            fail(QStringLiteral("'object' expected"));
        const QString first = symbol();
        // "Form1: TForm1" gives a name and a class. A single identifier is the class, and the name
        // stays empty.
        if (accept(u':')) {
            object.name = first;
            object.className = symbol();
        } else {
            object.className = first;
        }
        if (accept(u'[')) {
            object.flags |= FormObject::ChildPos;
            object.childPos = position();
            expect(u']');
        }
        // All properties must come before the first child. A property after a child reaches
        // parseObject and fails with "'object' expected".
        while (!atKeyword(u"end") && !atObjectStart())
            object.properties.append(parseProperty(object, depth));
        while (!atKeyword(u"end"))
            object.children.append(parseObject(depth + 1));
        // Consumes the end keyword that atKeyword only looked at.
        symbol();
        return object;
    }

    FormProperty parseProperty(const FormObject &owner, int depth)
    {
        FormProperty property;
        property.name = symbol();
        // Dotted property names such as Font.Name are joined into one name.
        while (accept(u'.'))
            property.name += u'.' + symbol();
        expect(u'=');
        property.value = parseValue(owner, property.name, depth + 1);
        return property;
    }

    FormValue parseValue(const FormObject &owner, const QString &propertyName, int depth)
    {
        if (depth > kMaxFormNesting)
            fail(QStringLiteral("nesting deeper than %1").arg(kMaxFormNesting));
        const QChar c = peekChar();
        // Quoted runs and #codes joined with '+' become a single string value.
        if (c == u'\'' || c == u'#') {
            QString text = stringToken();
            while (accept(u'+'))
                text += stringToken();
            return FormValue::fromString(text);
        }
        if (c == u'-' || c == u'$' || isDigit(c))
            return number();
        if (isSymbolStart(c)) {
            QString ident = symbol();
            while (accept(u'.'))
                ident += u'.' + symbol();
            return FormValue::fromIdent(ident);
        }
        // Consumes the opening character. The final else branch steps back so the error points at
        // it.
        ++m_pos;
        FormValue v;
        if (c == u'[') {
            v.type = Type::Set;
            // An empty set "[]" is accepted; otherwise elements are separated by commas.
            if (!accept(u']')) {
                do
                    v.set.append(setElement());
                while (accept(u','));
                expect(u']');
            }
        } else if (c == u'(') {
            v.type = Type::List;
            // List items have no separators, and the list ends at ')'.
            while (!accept(u')'))
                v.list.append(parseValue(owner, propertyName, depth + 1));
        } else if (c == u'{') {
            v.type = Type::Binary;
            v.binary = binary(owner, propertyName);
        } else if (c == u'<') {
            v.type = Type::Collection;
            // Each item is "item", an optional [order], properties, and then "end". The collection
            // ends at '>'.
            while (!accept(u'>')) {
                if (!atKeyword(u"item"))
                    fail(QStringLiteral("'item' expected"));
                symbol();
                FormCollectionItem item;
                if (accept(u'[')) {
                    item.order = position();
                    expect(u']');
                }
                while (!atKeyword(u"end"))
                    item.properties.append(parseProperty(owner, depth + 1));
                symbol();
                v.items.append(std::move(item));
            }
        } else {
            --m_pos;
            fail(c.isNull() ? QStringLiteral("value expected at the end of the text")
                            : QStringLiteral("value expected"));
        }
        return v;
    }

    QString setElement()
    {
        const QChar c = peekChar();
        if (c == u'\'' || c == u'#') {
            const QString text = stringToken();
            // A quoted set element keeps only its first character, as a #code: 'A' becomes "#65"
            // and '' becomes "#0".
            return text.isEmpty() ? QStringLiteral("#0") : QStringLiteral("#%1").arg(text[0].unicode());
        }
        if (c == u'-' || c == u'$' || isDigit(c)) {
            const qsizetype start = m_pos;
            integer();
            // Numeric elements keep the exact text written, such as "$0F", not a reformatted
            // number.
            return m_text.mid(start, m_pos - start);
        }
        return symbol();
    }

    QString stringToken()
    {
        skipSpace();
        QString text;
        // Quoted runs and #codes stick together without spaces, so 'ab'#13#10'cd' is one token.
        // The token ends at the first character that is neither a quote nor '#'.
        for (;;) {
            if (m_pos < m_text.size() && m_text[m_pos] == u'\'') {
                ++m_pos;
                for (;;) {
                    if (m_pos >= m_text.size())
                        fail(QStringLiteral("unterminated string"));
                    const QChar ch = m_text[m_pos];
                    if (ch == u'\r' || ch == u'\n' || ch.isNull())
                        fail(QStringLiteral("invalid string"));
                    ++m_pos;
                    if (ch == u'\'') {
                        // A doubled quote inside a run stands for one quote character.
                        if (m_pos < m_text.size() && m_text[m_pos] == u'\'') {
                            text += u'\'';
                            ++m_pos;
                            continue;
                        }
                        break;
                    }
                    text += ch;
                }
            } else if (m_pos < m_text.size() && m_text[m_pos] == u'#') {
                ++m_pos;
                const qsizetype start = m_pos;
                while (m_pos < m_text.size() && isDigit(m_text[m_pos]))
                    ++m_pos;
                bool ok = false;
                const uint code = m_text.mid(start, m_pos - start).toUInt(&ok);
                // The code must fit one UTF-16 unit. "#" with no digits fails because toUInt gets
                // an empty string.
                if (!ok || code > 0xFFFF)
                    fail(QStringLiteral("character code expected after '#'"));
                text += QChar(char16_t(code));
            } else {
                return text;
            }
        }
    }

    FormValue number()
    {
        skipSpace();
        const qsizetype start = m_pos;
        // parseValue calls this only after peekChar found '-', '$' or a digit, so the index is
        // inside the text.
        if (m_text[m_pos] == u'$')
            return FormValue::fromInteger(integer());
        if (m_text[m_pos] == u'-')
            ++m_pos;
        while (m_pos < m_text.size() && isDigit(m_text[m_pos]))
            ++m_pos;
        bool isFloat = false;
        // Any '.', 'e', 'E', '+' or '-' after the integer digits makes the number a float: "12"
        // stays an integer, while "1.5" and "1e3" do not.
        while (m_pos < m_text.size()
               && (isDigit(m_text[m_pos]) || QStringView(u".eE+-").contains(m_text[m_pos]))) {
            isFloat = true;
            ++m_pos;
        }
        const QString digits = m_text.mid(start, m_pos - start);
        QChar suffix;
        // A suffix letter also forces a float, so "2s" reads as a Single.
        if (m_pos < m_text.size() && QStringView(u"sScCdDfF").contains(m_text[m_pos])) {
            suffix = m_text[m_pos].toLower();
            ++m_pos;
            isFloat = true;
        }
        bool ok = false;
        if (!isFloat) {
            const qint64 value = digits.toLongLong(&ok);
            if (!ok) {
                m_pos = start;
                fail(QStringLiteral("integer out of range"));
            }
            return FormValue::fromInteger(value);
        }
        const double value = digits.toDouble(&ok);
        if (!ok) {
            m_pos = start;
            fail(QStringLiteral("invalid number"));
        }
        FormValue v;
        v.real = value;
        if (suffix == u's') {
            v.type = Type::Single;
            v.real = double(float(value));
        } else if (suffix == u'c') {
            v.type = Type::Currency;
            // Currency keeps only the rounded integer, which is what TextWriter prints before its
            // 'c': "12c" gives 12.
            v.integer = qint64(std::llround(value));
            v.real = 0;
        } else if (suffix == u'd') {
            v.type = Type::Date;
        } else {
            // No suffix, or 'f', gives Extended. A Double written by TextWriter has no suffix, so
            // it reads back as Extended.
            return FormValue::fromExtended(value);
        }
        return v;
    }

    QByteArray binary(const FormObject &owner, const QString &propertyName)
    {
        if (accept(u'@')) {
            // The reference is everything up to the next '}', trimmed.
            const qsizetype end = m_text.indexOf(u'}', m_pos);
            if (end < 0)
                fail(QStringLiteral("'}' expected after a file reference"));
            const QString reference = m_text.mid(m_pos, end - m_pos).trimmed();
            if (!m_resolver)
                fail(QStringLiteral("file references are not allowed here"));
            QByteArray data;
            try {
                data = m_resolver(owner, propertyName, reference);
            } catch (const ZelError &e) {
                // Errors from the resolver are reported at the position where the reference text
                // starts.
                fail(e.message());
            }
            m_pos = end + 1;
            return data;
        }
        QByteArray data;
        for (;;) {
            const QChar c = peekChar();
            if (c == u'}') {
                ++m_pos;
                return data;
            }
            const int high = HexDigit(c.unicode());
            // The two digits of a byte must be adjacent, but white space may fall between pairs:
            // "{0A 1B}" gives the bytes 0x0A and 0x1B.
            const int low = m_pos + 1 < m_text.size() ? HexDigit(m_text[m_pos + 1].unicode()) : -1;
            if (high < 0 || low < 0)
                fail(QStringLiteral("hexadecimal digits expected"));
            data.append(char(high * 16 + low));
            m_pos += 2;
        }
    }

    // These are references, so the text and the resolver must outlive the Parser.
    const QString &m_text;
    const BinaryReferenceResolver &m_resolver;
    qsizetype m_pos = 0;
};

// Fixed notation with 16 significant digits and 18 decimals, as form designers write floats;
// exponent notation where fixed would lose the value.
QString formatExtended(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN")
               : value > 0       ? QStringLiteral("INF")
                                 : QStringLiteral("-INF");
    const double magnitude = std::fabs(value);
    char buffer[64];
    // For example, 1e16 prints as "1.000000000000000E+16" and 0.0005 as "5.000000000000000E-04".
    // Zero stays in fixed notation.
    if (magnitude != 0 && (magnitude >= 1e16 || magnitude < 1e-3)) {
        std::snprintf(buffer, sizeof buffer, "%.15E", value);
        return QString::fromLatin1(buffer);
    }
    std::snprintf(buffer, sizeof buffer, "%.15e", value);
    // buffer: [-]d.ddddddddddddddde[+-]XX
    QString mantissa = QString::fromLatin1(buffer);
    const qsizetype e = mantissa.indexOf(u'e');
    const int exponent = mantissa.mid(e + 1).toInt();
    const bool negative = mantissa.startsWith(u'-');
    // 1.5 prints as "1.500000000000000e+00", giving exponent 0 and the digits 1500000000000000.
    // That yields the integer part "1", a 15-digit fraction, and after padding
    // "1.500000000000000000".
    QString digits = mantissa.left(e).remove(u'.').remove(u'-'); // 16 digits
    QString integerPart;
    QString fraction;
    if (exponent >= 0) {
        integerPart = digits.left(exponent + 1);
        fraction = digits.mid(exponent + 1);
    } else {
        integerPart = QStringLiteral("0");
        // 0.01 has exponent -2, so one zero goes before the 16 digits: the fraction is
        // "01000000000000000", padded to "010000000000000000".
        fraction = QString(-exponent - 1, u'0') + digits;
    }
    fraction = fraction.leftJustified(18, u'0', true);
    return (negative ? QStringLiteral("-") : QString()) + integerPart + u'.' + fraction;
}

QString formatGeneral(double value, int precision)
{
    return QString::number(value, 'g', precision);
}

class TextWriter {
public:
    explicit TextWriter(const BinaryReferenceWriter &references) : m_references(references) {}

    QString take() { return std::move(m_out); }

    void object(const FormObject &o, int level)
    {
        indent(level);
        // Inherited takes precedence if both flags are set.
        m_out += (o.flags & FormObject::Inherited) ? QStringLiteral("inherited ")
                 : (o.flags & FormObject::Inline)  ? QStringLiteral("inline ")
                                                   : QStringLiteral("object ");
        if (!o.name.isEmpty())
            m_out += o.name + QStringLiteral(": ");
        m_out += o.className;
        // ChildPos is written as " [n]", which Parser reads back through position().
        if (o.flags & FormObject::ChildPos)
            m_out += QStringLiteral(" [%1]").arg(o.childPos);
        m_out += QStringLiteral("\r\n");
        for (const FormProperty &p : o.properties)
            property(o, p, level + 1);
        for (const FormObject &child : o.children)
            object(child, level + 1);
        indent(level);
        m_out += QStringLiteral("end\r\n");
    }

private:
    void indent(int level) { m_out += QString(level * 2, u' '); }
    void newLine(int level)
    {
        m_out += QStringLiteral("\r\n");
        indent(level);
    }

    void property(const FormObject &owner, const FormProperty &p, int level)
    {
        indent(level);
        m_out += p.name + QStringLiteral(" = ");
        value(owner, p.name, p.value, level);
        m_out += QStringLiteral("\r\n");
    }

    void value(const FormObject &owner, const QString &name, const FormValue &v, int level)
    {
        switch (v.type) {
        case Type::Null:
            m_out += QStringLiteral("Null");
            break;
        case Type::Nil:
            m_out += QStringLiteral("nil");
            break;
        case Type::False:
            m_out += QStringLiteral("False");
            break;
        case Type::True:
            m_out += QStringLiteral("True");
            break;
        case Type::Int8:
        case Type::Int16:
        case Type::Int32:
        case Type::Int64:
            m_out += QString::number(v.integer);
            break;
        case Type::Extended:
        case Type::Double:
            m_out += formatExtended(v.real);
            break;
        case Type::Single:
            // Single uses 7 significant digits with suffix s, and Date uses 15 with suffix d.
            // These are the suffixes Parser::number maps back to those types.
            m_out += formatGeneral(v.real, 7) + u's';
            break;
        case Type::Currency:
            m_out += QString::number(v.integer) + u'c';
            break;
        case Type::Date:
            m_out += formatGeneral(v.real, 15) + u'd';
            break;
        case Type::Ident:
            m_out += v.text;
            break;
        case Type::String:
        case Type::LString:
        case Type::WString:
        case Type::Utf8String:
            string(v.text, level);
            break;
        case Type::Set:
            // Set elements are written exactly as stored, so parsed elements such as "#65"
            // round-trip.
            m_out += u'[' + v.set.join(QStringLiteral(", ")) + u']';
            break;
        case Type::List:
            m_out += u'(';
            for (const FormValue &item : v.list) {
                // Each list item goes on its own line, one level deeper.
                newLine(level + 1);
                value(owner, name, item, level + 1);
            }
            m_out += u')';
            break;
        case Type::Binary:
            binary(owner, name, v.binary, level);
            break;
        case Type::Collection:
            m_out += u'<';
            for (const FormCollectionItem &item : v.items) {
                newLine(level + 1);
                m_out += QStringLiteral("item");
                if (item.order)
                    m_out += QStringLiteral(" [%1]").arg(*item.order);
                m_out += QStringLiteral("\r\n");
                for (const FormProperty &p : item.properties)
                    property(owner, p, level + 2);
                indent(level + 1);
                m_out += QStringLiteral("end");
            }
            m_out += u'>';
            break;
        }
    }

    // Printable ASCII in quotes, everything else as #code; a new line every 64 characters.
    void string(const QString &w, int level)
    {
        constexpr qsizetype kLineLength = 64;
        const qsizetype length = w.size();
        if (length == 0) {
            m_out += QStringLiteral("''");
            return;
        }
        ++level;
        // Strings longer than 64 characters start on a fresh line one level deeper.
        if (length > kLineLength)
            newLine(level);
        // Printable characters run from 32 to 127. A quote is never plain, so it is written as
        // #39.
        auto plain = [](QChar c) { return c.unicode() >= 32 && c.unicode() <= 127 && c != u'\''; };
        qsizetype i = 0;
        qsizetype k = 0;
        while (i < length) {
            bool lineBreak = false;
            if (plain(w[i])) {
                const qsizetype j = i;
                do
                    ++i;
                while (i < length && plain(w[i]) && i - k < kLineLength);
                if (i - k >= kLineLength)
                    lineBreak = true;
                m_out += u'\'' + w.mid(j, i - j) + u'\'';
            } else {
                m_out += u'#' + QString::number(w[i].unicode());
                ++i;
                if (i - k >= kLineLength)
                    lineBreak = true;
            }
            // Lines are broken only when more text follows, and they are joined with " +" so the
            // parser concatenates them.
            if (lineBreak && i < length) {
                m_out += QStringLiteral(" +");
                newLine(level);
                k = i;
            }
        }
    }

    void binary(const FormObject &owner, const QString &name, const QByteArray &data, int level)
    {
        if (m_references) {
            // An empty optional from the reference writer means the bytes are written inline as
            // hexadecimal.
            if (const auto reference = m_references(owner, name, data)) {
                m_out += QStringLiteral("{@") + *reference + u'}';
                return;
            }
        }
        constexpr qsizetype kBytesPerLine = 32;
        m_out += u'{';
        // 40 bytes become two indented lines of 32 and 8 bytes, while 10 bytes stay inside the
        // braces on the property line.
        const bool multiLine = data.size() >= kBytesPerLine;
        for (qsizetype at = 0; at < data.size(); at += kBytesPerLine) {
            if (multiLine)
                newLine(level + 1);
            m_out += QString::fromLatin1(data.mid(at, kBytesPerLine).toHex().toUpper());
        }
        m_out += u'}';
    }

    const BinaryReferenceWriter &m_references;
    QString m_out;
};

} // namespace

FormObject ParseTextForm(const QString &text, const BinaryReferenceResolver &resolver)
{
    Parser parser(text, resolver);
    return parser.parseFile();
}

QString WriteTextForm(const FormObject &root, const BinaryReferenceWriter &references)
{
    TextWriter writer(references);
    writer.object(root, 0);
    return writer.take();
}

QString DecodeTextFormFile(QByteArrayView file)
{
    // After a byte-order mark the rest is UTF-8, with the mark itself dropped.
    if (file.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(file.sliced(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(file);
    // Text that is not valid UTF-8 is read as ANSI.
    if (!utf8.hasError())
        return text;
    return AnsiCodec::toUnicode(file);
}

QByteArray EncodeTextFormFile(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The byte-order mark is added only for non-ASCII text, so a pure ASCII form is written as
    // plain bytes.
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
    return ascii ? utf8 : QByteArrayLiteral("\xEF\xBB\xBF") + utf8;
}

} // namespace zel
