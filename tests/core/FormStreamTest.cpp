/*
 * Checks the reader and writer of binary component streams ("TPF0" followed by an object tree) and
 * the text form. Each value type must read as expected and write back byte for byte. Damaged input
 * must fail at a given byte offset. Resource-wrapped files must yield the same tree. The writer
 * must refuse what the format cannot hold. A partial read must keep the objects read before the
 * damage. describe flattens a FormValue into a comparable string. The number after Int, Float or
 * Str is the value's type enum, as int(v.type) prints it.
 */
#include "core/FormStream.h"
#include "core/FormText.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace zel;
using Type = FormValue::Type;

namespace {

QByteArray shortStr(const QByteArray &s)
{
    // One length byte, then the bytes. Lengths over 255 would wrap, so callers keep to short
    // strings.
    return char(s.size()) + s;
}

// A root "TForm F" with one property P holding the value.
QByteArray streamWithValue(const QByteArray &valueBytes)
{
    // "TPF0" is 4 bytes, "TForm" 6, "F" and "P" 2 each, so the value's type byte always sits at
    // offset 14. The two zero bytes close the root's property list and its child list.
    return "TPF0" + shortStr("TForm") + shortStr("F") + shortStr("P") + valueBytes + QByteArray(2, '\0');
}

// Declared first because describe and describeProperties call each other for collection items.
QString describe(const FormValue &v);

QString describeProperties(const QList<FormProperty> &properties)
{
    QStringList parts;
    for (const FormProperty &p : properties)
        parts << p.name + u'=' + describe(p.value);
    return parts.join(u',');
}

QString describe(const FormValue &v)
{
    switch (v.type) {
    case Type::Null:
        return QStringLiteral("Null");
    case Type::Nil:
        return QStringLiteral("Nil");
    case Type::False:
        return QStringLiteral("False");
    case Type::True:
        return QStringLiteral("True");
    case Type::Int8:
    case Type::Int16:
    case Type::Int32:
    case Type::Int64:
        return QStringLiteral("Int%1:%2").arg(int(v.type)).arg(v.integer);
    case Type::Currency:
        return QStringLiteral("Currency:%1").arg(v.toDouble());
    case Type::Extended:
    case Type::Single:
    case Type::Date:
    case Type::Double:
        return QStringLiteral("Float%1:%2").arg(int(v.type)).arg(v.real);
    case Type::String:
    case Type::LString:
    case Type::WString:
    case Type::Utf8String:
        return QStringLiteral("Str%1:%2").arg(int(v.type)).arg(v.text);
    case Type::Ident:
        return QStringLiteral("Ident:") + v.text;
    case Type::Binary:
        return QStringLiteral("Binary:") + QString::fromLatin1(v.binary.toHex());
    case Type::Set:
        return QStringLiteral("Set[") + v.set.join(u',') + u']';
    case Type::List: {
        QStringList items;
        for (const FormValue &item : v.list)
            items << describe(item);
        return QStringLiteral("List[") + items.join(u',') + u']';
    }
    case Type::Collection: {
        QStringList items;
        for (const FormCollectionItem &item : v.items)
            items << (item.order ? QStringLiteral("%1:").arg(*item.order) : QString()) + u'{'
                         + describeProperties(item.properties) + u'}';
        return QStringLiteral("Collection[") + items.join(u',') + u']';
    }
    }
    return {};
}

qint64 errorOffset(const QByteArray &stream)
{
    try {
        ReadComponentStream(stream);
    } catch (const FormStreamError &e) {
        return e.offset();
    }
    // -1 means the stream read without error, so an EXPECT_GT against 0 fails then as well.
    return -1;
}

} // namespace

TEST(FormStream, EveryValueTypeReadsAndWritesBack)
{
    const struct {
        const char *hex;
        const char16_t *expected;
    } cases[] = {
        {"00", u"Null"},
        {"01 02 05 06 03 616263 00", u"List[Int2:5,Str6:abc]"},
        {"01 00", u"List[]"},
        {"02 7F", u"Int2:127"},
        {"02 80", u"Int2:-128"},
        {"03 8000", u"Int3:128"},
        {"03 FF7F", u"Int3:32767"},
        {"03 7FFF", u"Int3:-129"},
        {"04 00800000", u"Int4:32768"},
        {"04 00000080", u"Int4:-2147483648"},
        {"13 0000008000000000", u"Int19:2147483648"},
        {"05 00000000000000800640", u"Float5:128"},
        {"05 00000000000000C0FFBF", u"Float5:-1.5"},
        {"05 00000000000000000000", u"Float5:0"},
        {"06 05 68656C6C6F", u"Str6:hello"},
        {"06 06 BFCDBBA7B6CB", u"Str6:客户端"},
        {"07 08 616C436C69656E74", u"Ident:alClient"},
        {"08", u"False"},
        {"09", u"True"},
        {"0A 03000000 010203", u"Binary:010203"},
        {"0A 00000000", u"Binary:"},
        {"0B 06 6673426F6C64 08 66734974616C6963 00", u"Set[fsBold,fsItalic]"},
        {"0B 00", u"Set[]"},
        {"0C 03000000 616263", u"Str12:abc"},
        {"0D", u"Nil"},
        {"0E 01 05 5769647468 02 32 00 00", u"Collection[{Width=Int2:50}]"},
        {"0E 02 03 01 04 50617468 06 01 24 00 01 00 00", u"Collection[3:{Path=Str6:$},{}]"},
        {"0E 00", u"Collection[]"},
        {"0F 0000C03F", u"Float15:1.5"},
        {"10 983A000000000000", u"Currency:1.5"},
        {"11 000000000000F83F", u"Float17:1.5"},
        {"12 00000000", u"Str18:"},
        {"12 02000000 A25B3762", u"Str18:客户"},
        {"14 02000000 C3A9", u"Str20:é"},
        {"14 05000000 EFBBBF656F", u"Str20:\uFEFFeo"},
        {"15 000000000000F83F", u"Float21:1.5"},
    };
    for (const auto &c : cases) {
        // Spaces only group the hex for reading and are removed before decoding.
        const QByteArray stream = streamWithValue(QByteArray::fromHex(QByteArray(c.hex).replace(' ', "")));
        const FormObject root = ReadComponentStream(stream);
        ASSERT_EQ(root.properties.size(), 1) << c.hex;
        EXPECT_EQ(describe(root.properties[0].value), QString::fromUtf16(c.expected)) << c.hex;
        // Writing must give back the exact bytes. The writer keeps each value's type, for example
        // Int3 for 128, rather than choosing another.
        EXPECT_EQ(WriteComponentStream(root), stream) << c.hex;
    }
}

TEST(FormStream, DamagedStreamsFailAtTheirOffset)
{
    const struct {
        QByteArray stream;
        qint64 offset;
    } cases[] = {
        {"TPX0", 0},
        {"TPF0" + shortStr("TForm"), 10},                              // ends before the name
        {"TPF0\x05TF", 5},                                             // class name cut short
        {streamWithValue(QByteArray::fromHex("0AFFFFFFFF00")), 19},    // binary longer than the stream
        {streamWithValue(QByteArray::fromHex("12FFFFFF7F")), 19},      // wide string likewise
        {streamWithValue(QByteArray::fromHex("16")), 14},              // no such value type
        {streamWithValue(QByteArray::fromHex("0E0500")), 15},          // item without its list marker
        {streamWithValue(QByteArray::fromHex("01")).chopped(2), 15},   // list never ends
        {"TPF0" + shortStr("TForm") + shortStr("F") + "\xF2\x07", 13}, // child position of a wrong type
        {"TPF0" + shortStr("TForm") + shortStr("F") + '\0' + "\xF0" + QByteArray(5, '\0'),
         14}, // prefix, no class
    };
    // Offsets count from the stream's start. With the value type at 14, a binary's 4-byte length
    // runs from 15, so the missing data is reported at 19. An item lacking its list marker fails
    // at 15, just after the collection's type byte.
    for (const auto &c : cases)
        EXPECT_EQ(errorOffset(c.stream), c.offset) << c.stream.toHex().toStdString();

    // Every list here is closed again, so the stream is complete. It must fail anyway, at an
    // offset past the start, because of how deep the lists nest.
    EXPECT_GT(errorOffset(streamWithValue(QByteArray(200, '\x01') + QByteArray(200, '\0'))), 0);
    QByteArray nested = "TPF0";
    for (int i = 0; i < 100; ++i)
        nested += shortStr("TPanel") + shortStr("P") + '\0';
    nested += QByteArray(100, '\0');
    // Likewise, 100 objects each nested in the one before, with every child list closed, must be
    // refused.
    EXPECT_GT(errorOffset(nested), 0);
}

TEST(FormStream, PrefixesContainersAndTextForm)
{
    const QByteArray tpf0 = "TPF0\xF1" + shortStr("TImageViewerForm") + shortStr("ImageViewerForm")
                            + shortStr("Left") + "\x02\x09" + shortStr("Top") + QByteArray::fromHex("03BE00")
                            + shortStr("Caption") + '\x06' + shortStr("Image Viewer") + shortStr("TextHeight")
                            + "\x02\x0D" + '\0' + "\xF2\x02" + '\0' + shortStr("TImage") + shortStr("Image1")
                            + shortStr("Align") + '\x07' + shortStr("alClient") + QByteArray(2, '\0') + "\xF1"
                            + shortStr("TOpenDialog") + shortStr("OpenDialog1") + shortStr("Filter") + '\x06'
                            + shortStr("Bitmap file|*.bmp|Any file|*.*") + QByteArray(3, '\0');
    const QString text = QStringLiteral("inherited ImageViewerForm: TImageViewerForm\r\n"
                                        "  Left = 9\r\n"
                                        "  Top = 190\r\n"
                                        "  Caption = 'Image Viewer'\r\n"
                                        "  TextHeight = 13\r\n"
                                        "  object Image1: TImage [0]\r\n"
                                        "    Align = alClient\r\n"
                                        "  end\r\n"
                                        "  inherited OpenDialog1: TOpenDialog\r\n"
                                        "    Filter = 'Bitmap file|*.bmp|Any file|*.*'\r\n"
                                        "  end\r\n"
                                        "end\r\n");

    // The same tpf0 wrapped in a 16-bit resource header: type, uppercase name, flags and size.
    QByteArray res16 = QByteArray::fromHex("FF0A00") + "TIMAGEVIEWERFORM" + QByteArray::fromHex("003010");
    res16 += QByteArray::fromHex("EE000000") + tpf0;

    const QByteArray name = QByteArray::fromHex("540046004F0052004D00310000"); // UTF-16 "TFORM1\0"
    QByteArray header = QByteArray::fromHex("FFFF0A00") + name + QByteArray(16, '\0');
    // A 32-bit resource file: an empty leading entry, then an entry whose data size is tpf0's and
    // whose header size counts the name plus 8 bytes.
    QByteArray res32 = QByteArray::fromHex("0000000020000000FFFF0000FFFF0000") + QByteArray(16, '\0');
    res32 += char(tpf0.size()) + QByteArray(3, '\0') + char(header.size() + 8) + QByteArray(3, '\0') + header
             + tpf0;

    for (const QByteArray &file : {tpf0, res16, res32}) {
        EXPECT_FALSE(IsTextForm(file));
        // ExtractTpf0 must find the same stream inside every wrapping, and must accept the bare
        // stream as it is.
        const FormObject root = ReadComponentStream(ExtractTpf0(file));
        // The 0xF1 byte before the root's class makes it inherited. The text form then starts with
        // "inherited", and Image1's child position 0 is written as [0].
        EXPECT_EQ(root.flags, FormObject::Inherited);
        ASSERT_EQ(root.children.size(), 2);
        EXPECT_EQ(root.children[0].flags, FormObject::ChildPos);
        EXPECT_EQ(root.children[0].childPos, 0);
        EXPECT_EQ(WriteTextForm(root), text);
    }
    EXPECT_TRUE(IsTextForm(text.toUtf8()));
    // Parsing the text form and writing it out must rebuild the original bytes.
    EXPECT_EQ(WriteComponentStream(ParseTextForm(text)), tpf0);
    // Not a stream and not a resource wrapping, so it throws.
    EXPECT_THROW(ExtractTpf0("MZ\x90"), FormStreamError);
}

TEST(FormStream, WriterRefusesWhatTheFormatCannotHold)
{
    FormObject root;
    // 240 as a length byte is 0xF0. The reader would take that as an object prefix, so the writer
    // refuses it. 239 still reads back.
    root.className = QString(240, u'T'); // its length byte would read as an object prefix
    EXPECT_THROW(WriteComponentStream(root), FormStreamError);
    root.className = QString(239, u'T');
    EXPECT_EQ(ReadComponentStream(WriteComponentStream(root)), root);

    // 256 characters do not fit in a one-byte length.
    root.properties.append({QStringLiteral("Align"), FormValue::fromIdent(QString(256, u'a'))});
    EXPECT_THROW(WriteComponentStream(root), FormStreamError);
    // A property with an empty name is refused too.
    root.properties[0] = {QString(), FormValue::fromInteger(1)};
    EXPECT_THROW(WriteComponentStream(root), FormStreamError);
    root.properties.clear();
    // A child with an empty class name is refused as well.
    root.children.append(FormObject{});
    EXPECT_THROW(WriteComponentStream(root), FormStreamError);
}

TEST(FormStream, PartialReadKeepsWhatCameBeforeTheDamage)
{
    const FormObject whole = ParseTextForm(QStringLiteral("object Main: TMainForm\n  Width = 977\n"
                                                          "  object A: TuLable\n    Caption = 'first'\n  end\n"
                                                          "  object B: TuImage\n    Left = 5\n    Top = 6\n  end\n"
                                                          "end\n"));
    const QByteArray stream = WriteComponentStream(whole);
    QString error;
    // A whole stream reads in full and leaves error empty.
    EXPECT_EQ(ReadComponentStreamPartial(stream, &error), whole);
    EXPECT_TRUE(error.isEmpty());

    struct Case {
        QByteArray cutBefore; // the stream ends right before these bytes
        qsizetype children;
        qsizetype propertiesOfLast;
    };
    // indexOf finds the first match, so each marker must occur only once before the point meant.
    for (const Case &c : {Case{"\x04Left", 2, 0},       // inside B's header: B kept, no properties
                          Case{"\x03Top", 2, 1},        // after B's first property
                          Case{"\x07TuImage", 1, 1},    // B's class name cut: B left out
                          Case{"\x07" "Caption", 1, 0}}) {
        SCOPED_TRACE(c.cutBefore.toStdString());
        const qsizetype at = stream.indexOf(c.cutBefore);
        ASSERT_GT(at, 0);
        error.clear();
        // Reading stops where the stream ends. An object is kept once its class and name were
        // read, with the properties that came whole before the cut.
        const FormObject partial = ReadComponentStreamPartial(QByteArrayView(stream).first(at), &error);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(partial.className, QStringLiteral("TMainForm"));
        ASSERT_EQ(partial.children.size(), c.children);
        EXPECT_EQ(partial.children.back().properties.size(), c.propertiesOfLast);
    }
    error.clear();
    // Too short even for the signature, so the result has no class name and error is set.
    EXPECT_TRUE(ReadComponentStreamPartial(QByteArrayView("TPF"), &error).className.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}
