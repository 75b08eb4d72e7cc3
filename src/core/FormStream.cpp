/*
 * Converts between binary component streams and the FormObject tree. StreamReader walks a byte
 * view with one position that every read advances. Each length is checked against the bytes left
 * before anything is sliced, and the tree is filled in place so a partial result survives a
 * FormStreamError. ReadComponentStreamPartial then prunes objects left without a class name.
 * StreamWriter appends the same layout to a growing buffer, always writing names as UTF-8 and
 * refusing ones the format cannot hold, and WriteComponentStream puts the signature in front.
 * ExtractTpf0 and IsTextForm sort whole files by their leading bytes.
 */
#include "core/FormStream.h"

#include "platform/AnsiCodec.h"

#include <QStringDecoder>
#include <QtEndian>

#include <cstring>

namespace zel {

FormStreamError::FormStreamError(qint64 offset, const QString &what)
    : ZelError(QStringLiteral("Component stream damaged at offset %1: %2").arg(offset).arg(what)),
      m_offset(offset)
{}

namespace {

using Type = FormValue::Type;

// A byte-order mark at the start is part of the text, not something to skip (QString::fromUtf8
// drops it).
QStringDecoder utf8Decoder()
{
    // Stateless makes every decode independent, so the decoder carries nothing over from one name
    // to the next.
    return QStringDecoder(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
}

// Names are UTF-8 in streams of current form libraries and ANSI in older ones.
QString decodeName(QByteArrayView bytes)
{
    QStringDecoder utf8 = utf8Decoder();
    QString text = utf8.decode(bytes);
    // Bytes that are not valid UTF-8 are decoded as ANSI instead, so both older and current
    // streams read without error.
    if (utf8.hasError())
        return AnsiCodec::toUnicode(bytes);
    return text;
}

class StreamReader {
public:
    explicit StreamReader(QByteArrayView data) : m_data(data) {}

    // Reads into root as it goes, so that after a failure root holds what was read.
    void readRoot(FormObject &root)
    {
        // Input shorter than the 4-byte signature, or with any other first four bytes, fails at
        // offset 0.
        if (m_data.size() < 4 || std::memcmp(m_data.data(), "TPF0", 4) != 0)
            fail(QStringLiteral("no TPF0 signature"));
        m_pos = 4;
        readObject(0, root);
    }

    qint64 position() const { return m_pos; }

private:
    [[noreturn]] void fail(const QString &what) const { throw FormStreamError(m_pos, what); }

    void need(qint64 count) const
    {
        // Written as a comparison with the bytes left rather than pos + count, so a huge count
        // cannot overflow. A negative count is rejected too.
        if (count < 0 || count > m_data.size() - m_pos)
            fail(QStringLiteral("%1 bytes needed, %2 left").arg(count).arg(m_data.size() - m_pos));
    }

    quint8 peek() const
    {
        need(1);
        return quint8(m_data[m_pos]);
    }

    quint8 byte()
    {
        const quint8 b = peek();
        ++m_pos;
        return b;
    }

    template <typename T> T number()
    {
        need(sizeof(T));
        // Every number is little-endian and exactly sizeof(T) bytes long.
        T value = qFromLittleEndian<T>(m_data.data() + m_pos);
        m_pos += sizeof(T);
        return value;
    }

    QByteArrayView bytes(qint64 count)
    {
        need(count);
        QByteArrayView view = m_data.sliced(m_pos, count);
        m_pos += count;
        return view;
    }

    // One length byte, so these strings hold 0 to 255 bytes.
    QByteArrayView shortBytes() { return bytes(byte()); }
    QString shortName() { return decodeName(shortBytes()); }

    void enter(int depth) const
    {
        // Depth grows by one for each child object and for each value nested inside a property,
        // list or collection.
        if (depth > kMaxFormNesting)
            fail(QStringLiteral("nesting deeper than %1").arg(kMaxFormNesting));
    }

    qint64 integerValue()
    {
        const quint8 type = byte();
        switch (Type(type)) {
        case Type::Int8:
            return number<qint8>();
        case Type::Int16:
            return number<qint16>();
        case Type::Int32:
            return number<qint32>();
        default:
            // Steps back so the reported offset is that of the wrong type byte. fail never
            // returns, so no value is needed after it.
            --m_pos;
            fail(QStringLiteral("integer expected, value type %1 found").arg(type));
        }
    }

    void readObject(int depth, FormObject &object)
    {
        enter(depth);
        // A byte whose high nibble is all ones is a prefix, and its low nibble is the flag set, so
        // 0xF3 gives flags 3. A child position follows only when the ChildPos flag is set.
        if ((peek() & 0xF0) == 0xF0) {
            object.flags = byte() & 0x0F;
            if (object.flags & FormObject::ChildPos)
                object.childPos = integerValue();
        }
        const qint64 classAt = m_pos;
        object.className = shortName();
        // The reset makes the error offset point at the zero length byte.
        if (object.className.isEmpty()) {
            // Only a prefix can put one here; written back it would end the child list.
            m_pos = classAt;
            fail(QStringLiteral("object without a class name"));
        }
        object.name = shortName();
        // The property list ends at a zero byte, which the increment after the loop consumes. The
        // child list ends the same way.
        while (peek() != 0)
            object.properties.append(readProperty(depth));
        ++m_pos;
        while (peek() != 0) {
            // The child is added before it is read, so on failure it stays in the tree holding
            // whatever was read. Without a class name it is pruned later.
            object.children.emplace_back();
            readObject(depth + 1, object.children.back());
        }
        ++m_pos;
    }

    FormProperty readProperty(int depth)
    {
        FormProperty property;
        property.name = shortName();
        property.value = readValue(depth + 1);
        return property;
    }

    FormValue readValue(int depth)
    {
        enter(depth);
        FormValue v;
        const qint64 at = m_pos;
        const quint8 type = byte();
        // Double is the highest type code accepted. The position goes back so the offset names the
        // unknown type byte.
        if (type > quint8(Type::Double)) {
            m_pos = at;
            fail(QStringLiteral("unknown value type %1").arg(type));
        }
        v.type = Type(type);
        switch (v.type) {
        case Type::Null:
        case Type::False:
        case Type::True:
        case Type::Nil:
            break;
        case Type::List:
            while (peek() != 0)
                v.list.append(readValue(depth + 1));
            ++m_pos;
            break;
        case Type::Int8:
            v.integer = number<qint8>();
            break;
        case Type::Int16:
            v.integer = number<qint16>();
            break;
        case Type::Int32:
            v.integer = number<qint32>();
            break;
        case Type::Int64:
        case Type::Currency:
            v.integer = number<qint64>();
            break;
        case Type::Extended:
            // The ten raw bytes are kept next to their double approximation, so StreamWriter can
            // write them back exactly.
            v.extended = bytes(10).toByteArray();
            v.real = ExtendedToDouble(v.extended);
            break;
        case Type::Single: {
            const quint32 bits = number<quint32>();
            float f;
            // memcpy reinterprets the stored bits as a float, which is then widened to double.
            std::memcpy(&f, &bits, sizeof f);
            v.real = f;
            break;
        }
        case Type::Date:
        case Type::Double: {
            const quint64 bits = number<quint64>();
            std::memcpy(&v.real, &bits, sizeof v.real);
            break;
        }
        case Type::String:
            v.text = AnsiCodec::toUnicode(shortBytes());
            break;
        case Type::Ident:
            v.text = decodeName(shortBytes());
            break;
        case Type::LString:
            // A 32-bit length prefix. bytes() checks it against the input before any text is
            // built.
            v.text = AnsiCodec::toUnicode(bytes(number<quint32>()));
            break;
        case Type::Utf8String:
            v.text = utf8Decoder().decode(bytes(number<quint32>()));
            break;
        case Type::WString: {
            const quint32 units = number<quint32>();
            // The product is taken in 64 bits so a count near 2^32 cannot wrap. bytes() fails
            // before resize, so a large count in short input allocates nothing.
            const QByteArrayView raw = bytes(qint64(units) * 2);
            v.text.resize(units);
            qFromLittleEndian<char16_t>(raw.data(), units, v.text.data());
            break;
        }
        case Type::Binary:
            v.binary = bytes(number<quint32>()).toByteArray();
            break;
        case Type::Set:
            // Set elements are short strings, and the set ends at the first zero-length element.
            for (;;) {
                const QByteArrayView element = shortBytes();
                if (element.isEmpty())
                    break;
                v.set.append(decodeName(element));
            }
            break;
        case Type::Collection:
            // Each item is an optional Int8, Int16 or Int32 order, then the List marker, then
            // properties up to a zero byte. The whole collection ends at another zero byte.
            while (peek() != 0) {
                FormCollectionItem item;
                const quint8 marker = peek();
                if (marker == quint8(Type::Int8) || marker == quint8(Type::Int16)
                    || marker == quint8(Type::Int32))
                    item.order = integerValue();
                if (byte() != quint8(Type::List)) {
                    // Steps back so the offset names the byte found in place of the marker.
                    --m_pos;
                    fail(QStringLiteral("collection item without its list marker"));
                }
                while (peek() != 0)
                    item.properties.append(readProperty(depth + 1));
                ++m_pos;
                v.items.append(std::move(item));
            }
            ++m_pos;
            break;
        }
        return v;
    }

    QByteArrayView m_data;
    qint64 m_pos = 0;
};

class StreamWriter {
public:
    // Moves the buffer out, so the writer is empty afterwards.
    QByteArray take() { return std::move(m_out); }

    void object(const FormObject &o)
    {
        if (o.flags != 0) {
            // Only the low nibble fits in the prefix byte. Any higher flag bits are dropped.
            m_out.append(char(0xF0 | (o.flags & 0x0F)));
            if (o.flags & FormObject::ChildPos)
                value(FormValue::fromInteger(o.childPos));
        }
        // A first byte of 0xF0 or more would read as a prefix.
        const QByteArray className = o.className.toUtf8();
        // 239 is 0xEF, the largest length byte that stays below the prefix range.
        if (className.size() >= 0xF0)
            throw FormStreamError(m_out.size(), QStringLiteral("class name longer than 239 bytes"));
        if (className.isEmpty())
            throw FormStreamError(m_out.size(), QStringLiteral("object without a class name"));
        shortString(className);
        // The object name may be empty, which is written as a single zero length byte.
        shortString(o.name.toUtf8());
        for (const FormProperty &p : o.properties)
            property(p);
        // The first zero ends the properties and the second ends the children, matching the two
        // loops in readObject.
        m_out.append('\0');
        for (const FormObject &child : o.children)
            object(child);
        m_out.append('\0');
    }

    void value(const FormValue &v)
    {
        m_out.append(char(v.type));
        switch (v.type) {
        case Type::Null:
        case Type::False:
        case Type::True:
        case Type::Nil:
            break;
        case Type::List:
            for (const FormValue &item : v.list)
                value(item);
            m_out.append('\0');
            break;
        case Type::Int8:
            number(qint8(v.integer));
            break;
        case Type::Int16:
            number(qint16(v.integer));
            break;
        case Type::Int32:
            number(qint32(v.integer));
            break;
        case Type::Int64:
        case Type::Currency:
            number(qint64(v.integer));
            break;
        case Type::Extended:
            // Original ten-byte values are written back unchanged; otherwise the double is
            // converted.
            m_out.append(v.extended.size() == 10 ? v.extended : DoubleToExtended(v.real));
            break;
        case Type::Single: {
            const float f = float(v.real);
            quint32 bits;
            std::memcpy(&bits, &f, sizeof bits);
            number(bits);
            break;
        }
        case Type::Date:
        case Type::Double: {
            quint64 bits;
            std::memcpy(&bits, &v.real, sizeof bits);
            number(bits);
            break;
        }
        case Type::String:
            shortString(AnsiCodec::fromUnicode(v.text));
            break;
        case Type::Ident:
            shortString(v.text.toUtf8());
            break;
        case Type::LString:
            longBytes(AnsiCodec::fromUnicode(v.text));
            break;
        case Type::Utf8String:
            longBytes(v.text.toUtf8());
            break;
        case Type::WString: {
            // The count is in UTF-16 units, and each unit is two bytes.
            number(quint32(v.text.size()));
            QByteArray raw(v.text.size() * 2, Qt::Uninitialized);
            qToLittleEndian<char16_t>(v.text.utf16(), v.text.size(), raw.data());
            m_out.append(raw);
            break;
        }
        case Type::Binary:
            longBytes(v.binary);
            break;
        case Type::Set:
            for (const QString &element : v.set)
                shortString(element.toUtf8());
            m_out.append('\0');
            break;
        case Type::Collection:
            for (const FormCollectionItem &item : v.items) {
                // Without an order the List marker comes straight away, which is the case
                // readValue tells apart by peeking at the first byte.
                if (item.order)
                    value(FormValue::fromInteger(*item.order));
                m_out.append(char(Type::List));
                for (const FormProperty &p : item.properties)
                    property(p);
                m_out.append('\0');
            }
            m_out.append('\0');
            break;
        }
    }

private:
    void property(const FormProperty &p)
    {
        // An empty name would be a lone zero byte, which readObject would take as the end of the
        // property list.
        if (p.name.isEmpty())
            throw FormStreamError(m_out.size(), QStringLiteral("property without a name"));
        shortString(p.name.toUtf8());
        value(p.value);
    }

    template <typename T> void number(T n)
    {
        char buffer[sizeof(T)];
        qToLittleEndian(n, buffer);
        m_out.append(buffer, sizeof buffer);
    }

    void shortString(const QByteArray &bytes)
    {
        // The length must fit in the single length byte.
        if (bytes.size() > 255)
            throw FormStreamError(m_out.size(),
                                  QStringLiteral("name or identifier longer than 255 bytes: %1...")
                                      .arg(QString::fromUtf8(bytes.left(40))));
        m_out.append(char(bytes.size()));
        m_out.append(bytes);
    }

    void longBytes(const QByteArray &bytes)
    {
        number(quint32(bytes.size()));
        m_out.append(bytes);
    }

    QByteArray m_out;
};

} // namespace

FormObject ReadComponentStream(QByteArrayView stream)
{
    FormObject root;
    StreamReader(stream).readRoot(root);
    return root;
}

namespace {

// Drops the objects whose header could not be read (they have no class name).
void pruneUnnamed(FormObject &object)
{
    // Unnamed children are removed before recursing, so only kept children are visited.
    object.children.removeIf([](const FormObject &child) { return child.className.isEmpty(); });
    for (FormObject &child : object.children)
        pruneUnnamed(child);
}

} // namespace

FormObject ReadComponentStreamPartial(QByteArrayView stream, QString *error)
{
    FormObject root;
    try {
        // Only FormStreamError is caught, so any other exception leaves this function.
        StreamReader(stream).readRoot(root);
    } catch (const FormStreamError &e) {
        if (error)
            *error = e.message();
        pruneUnnamed(root);
    }
    return root;
}

QByteArray WriteComponentStream(const FormObject &root)
{
    StreamWriter writer;
    writer.object(root);
    // The signature is written here and not by StreamWriter, so it appears once, ahead of the root
    // object.
    return QByteArrayLiteral("TPF0") + writer.take();
}

bool IsTextForm(QByteArrayView file)
{
    // A UTF-8 byte-order mark always means text.
    if (file.startsWith("\xEF\xBB\xBF"))
        return true;
    if (file.isEmpty())
        return false;
    // Text forms start with the keyword object, inherited or inline, in either case, or with
    // leading white space.
    switch (file[0]) {
    case 'o':
    case 'O':
    case 'i':
    case 'I':
    case ' ':
    case '\r':
    case '\n':
    case '\v':
    case '\t':
        return true;
    default:
        return false;
    }
}

QByteArray ExtractTpf0(const QByteArray &file)
{
    if (file.startsWith("TPF0"))
        return file;
    if (file.startsWith(QByteArrayView("\xFF\x0A\x00", 3))) {
        // The resource name after the three marker bytes ends at a zero byte, and the stream is
        // expected seven bytes past it. With the zero at offset 10 the stream must start at 17.
        // Testing start > 0 also covers a missing zero.
        const qsizetype nul = file.indexOf('\0', 3);
        const qsizetype start = nul < 0 ? -1 : nul + 7;
        if (start > 0 && file.size() >= start + 4 && file.mid(start, 4) == "TPF0")
            return file.mid(start);
        throw FormStreamError(3, QStringLiteral("16-bit resource header without a TPF0 stream"));
    }
    static const QByteArray emptyEntry =
        QByteArray::fromHex("0000000020000000FFFF0000FFFF0000") + QByteArray(16, '\0');
    // A 32-bit resource file opens with this fixed 32-byte entry. The next header holds the data
    // size at offset 32 and the header size at offset 36.
    if (file.startsWith(emptyEntry) && file.size() >= 40) {
        const quint32 dataSize = qFromLittleEndian<quint32>(file.constData() + 32);
        const quint32 headerSize = qFromLittleEndian<quint32>(file.constData() + 36);
        // The stream starts after the second header, so a header size of 32 puts it at offset 64.
        // Its length is the data size, capped by the bytes that remain.
        const qint64 start = 32 + qint64(headerSize);
        if (start + 4 <= file.size() && file.mid(start, 4) == "TPF0")
            return file.mid(start, std::min<qint64>(dataSize, file.size() - start));
        throw FormStreamError(36, QStringLiteral("32-bit resource without a TPF0 stream"));
    }
    throw FormStreamError(0, QStringLiteral("not a binary form file (no TPF0 signature)"));
}

} // namespace zel
