/*
 * Tests the text form parser and writer against the binary component stream. ParseTextForm turns
 * form text into a FormObject tree whose values carry the type the writer would choose;
 * WriteComponentStream and ReadComponentStream move that tree to and from bytes, and WriteTextForm
 * prints it back. One authored form uses every value syntax, and round trips check that text,
 * binary and text again settle on one canonical text. Other cases fix the exact layout of long
 * strings, binary blocks and floats, the line FormTextError reports, the 32-bit limit on child and
 * item positions, the hooks for file references in binary blocks, and the byte encoding of form
 * files.
 */
#include "core/FormText.h"
#include "core/FormStream.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace zel;
using Type = FormValue::Type;

namespace {

// Covers each construct the parser reads in one form: decimal, hex and oversized integers, a
// string joined with + across lines that mixes quoted runs with #-codes, floats with no suffix and
// with s, c and d, filled and empty sets, a string list, a hex block split over lines, identifiers
// and dotted names, booleans, nil, a collection whose first item has an order, a child with a
// position and an inline child.
const char *kAuthored = R"(object MainForm: TMainForm
  Left = -11
  Width = $400
  Big = 3000000000
  Caption = 'It''s ' + #23458#25143#31471 +
    ' launcher'#13#10
  Empty = ''
  Ratio = 1.5
  Tiny = 0.25s
  Price = 15000c
  Stamp = 45000.5d
  Font.Style = [fsBold, fsItalic]
  Anchors = []
  Lines.Strings = (
    'one'
    'two')
  Glyph.Data = {
    0A0B0C0D 0e0f}
  OnClick = StartClick
  Ref = Frame1.Button1
  Visible = False
  Tag = nil
  EmbeddedFiles = <
    item [2]
      Path = '$res'
      ZLib = True
    end
    item
      FileName = 'a.txt'
    end>
  object uStart: TuStartBtton [1]
    Hint = ''
  end
  inline Frame1: TFrame
  end
end
)";

// Parses with no binary reference resolver, so a {@...} block is an error here, as
// ErrorsNameTheLine checks.
FormObject parse(const QString &text)
{
    return ParseTextForm(text);
}

// Gives the line a FormTextError reports, or 0 when the text parses; any other exception escapes
// and fails the test.
int errorLine(const char *text)
{
    try {
        parse(QString::fromUtf8(text));
    } catch (const FormTextError &e) {
        return e.line();
    }
    return 0;
}

} // namespace

TEST(FormText, ParsesEveryConstructWithTheWritersTypeChoices)
{
    const FormObject root = parse(QString::fromUtf8(kAuthored));
    EXPECT_EQ(root.className, u"TMainForm");
    EXPECT_EQ(root.name, u"MainForm");
    auto value = [&](const char *name) { return *root.property(QString::fromLatin1(name)); };

    // Integers take the smallest type that holds them: -11 fits Int8, $400 is 1024 and needs
    // Int16, and 3000000000 is above 2147483647, so it needs Int64.
    EXPECT_EQ(value("Left").type, Type::Int8);
    EXPECT_EQ(value("Left").integer, -11);
    EXPECT_EQ(value("Width").type, Type::Int16);
    EXPECT_EQ(value("Width").integer, 1024);
    EXPECT_EQ(value("Big").type, Type::Int64);
    // The doubled quote reads as one apostrophe and #13#10 as CR LF; the pieces joined with + make
    // a single value.
    EXPECT_EQ(value("Caption").text, QStringLiteral("It's 客户端 launcher\r\n"));
    EXPECT_EQ(value("Caption").type, Type::Utf8String);
    EXPECT_EQ(value("Empty").type, Type::WString);
    // A float with no suffix is Extended; the suffix s gives Single, c Currency and d Date.
    EXPECT_EQ(value("Ratio").type, Type::Extended);
    EXPECT_EQ(value("Ratio").real, 1.5);
    EXPECT_EQ(value("Tiny").type, Type::Single);
    EXPECT_EQ(value("Price").type, Type::Currency);
    EXPECT_EQ(value("Price").toDouble(), 1.5);
    EXPECT_EQ(value("Stamp").type, Type::Date);
    EXPECT_EQ(value("Font.Style").set, QStringList({QStringLiteral("fsBold"), QStringLiteral("fsItalic")}));
    EXPECT_EQ(value("Anchors").type, Type::Set);
    EXPECT_EQ(value("Lines.Strings").list.size(), 2);
    // Hex digits split across lines and written in either case join into one byte run.
    EXPECT_EQ(value("Glyph.Data").binary, QByteArray::fromHex("0A0B0C0D0E0F"));
    EXPECT_EQ(value("OnClick").text, u"StartClick");
    EXPECT_EQ(value("Ref").text, u"Frame1.Button1");
    EXPECT_EQ(value("Visible").type, Type::False);
    EXPECT_EQ(value("Tag").type, Type::Nil);
    const FormValue files = value("EmbeddedFiles");
    ASSERT_EQ(files.items.size(), 2);
    // "item [2]" sets order 2; an item with no brackets leaves order empty rather than zero.
    EXPECT_EQ(files.items[0].order, 2);
    EXPECT_FALSE(files.items[1].order.has_value());
    // properties[1] of the first item is ZLib, the property after Path.
    EXPECT_EQ(files.items[0].properties[1].value.type, Type::True);
    ASSERT_EQ(root.children.size(), 2);
    // A bracketed number after the class sets the ChildPos flag and childPos; the inline keyword
    // sets Inline instead.
    EXPECT_EQ(root.children[0].flags, FormObject::ChildPos);
    EXPECT_EQ(root.children[0].childPos, 1);
    EXPECT_EQ(root.children[1].flags, FormObject::Inline);
}

TEST(FormText, TextBinaryTextIsStable)
{
    const FormObject authored = parse(QString::fromUtf8(kAuthored));
    // Text to binary to tree must give back the parsed tree exactly, types included.
    const QByteArray binary = WriteComponentStream(authored);
    const FormObject fromBinary = ReadComponentStream(binary);
    EXPECT_EQ(fromBinary, authored);

    // The canonical text is the writer's output and may lay things out unlike kAuthored; from here
    // on the text must stay the same through every step, and the binary must match byte for byte.
    const QString canonical = WriteTextForm(fromBinary);
    EXPECT_EQ(parse(canonical), authored);
    EXPECT_EQ(WriteComponentStream(parse(canonical)), binary);
    EXPECT_EQ(WriteTextForm(parse(canonical)), canonical);
    EXPECT_EQ(DecodeTextFormFile(EncodeTextFormFile(canonical)), canonical);
}

TEST(FormText, WritesLongStringsBinaryAndFloatsAsDesignersDo)
{
    FormObject root;
    root.className = QStringLiteral("TuLable");
    root.name = QStringLiteral("L");
    root.properties.append({QStringLiteral("Caption"), FormValue::fromString(QString(70, u'a'))});
    root.properties.append({QStringLiteral("Data"), FormValue::fromBinary(QByteArray(40, '\xAB'))});
    root.properties.append(
        {QStringLiteral("Short"), FormValue::fromBinary(QByteArray::fromHex("07544269746D6170"))});
    root.properties.append({QStringLiteral("Alpha"), FormValue::fromExtended(0.5)});
    root.properties.append({QStringLiteral("Huge"), FormValue::fromExtended(1e20)});
    root.properties.append({QStringLiteral("Quote"), FormValue::fromString(QStringLiteral("a'b\tc"))});
    // Long strings break after 64 characters: 70 becomes a run of 64 and one of 6 joined with +,
    // starting on the line after "Caption =". The 40 binary bytes print 32 per line (64 hex
    // digits) and then the last 8, while an 8-byte block stays on one line. 0.5 prints fixed with
    // 18 decimals, 1e20 in exponent form with 15, and the apostrophe and tab leave the quoted run
    // as #39 and #9. Lines end in CR LF.
    const QString expected =
        QStringLiteral("object L: TuLable\r\n"
                       "  Caption = \r\n"
                       "    '%1' +\r\n"
                       "    'aaaaaa'\r\n"
                       "  Data = {\r\n"
                       "    %2\r\n"
                       "    %3}\r\n"
                       "  Short = {07544269746D6170}\r\n"
                       "  Alpha = 0.500000000000000000\r\n"
                       "  Huge = 1.000000000000000E+20\r\n"
                       "  Quote = 'a'#39'b'#9'c'\r\n"
                       "end\r\n")
            .arg(QString(64, u'a'), QStringLiteral("AB").repeated(32), QStringLiteral("AB").repeated(8));
    EXPECT_EQ(WriteTextForm(root), expected);
    // The written text parses back to the same tree, so this layout is also valid input.
    EXPECT_EQ(parse(expected), root);
}

TEST(FormText, ErrorsNameTheLine)
{
    // An unclosed string reports its own line, 2.
    EXPECT_EQ(errorLine("object A: TForm\n  Caption = 'open\nend\n"), 2);
    EXPECT_EQ(errorLine("object A: TForm\n  Left = 1\n"), 3);
    EXPECT_EQ(errorLine("object A: TForm\n\n  Data = {0A0}\nend\n"), 3);
    EXPECT_EQ(errorLine("object A: TForm\n  Left 1\nend\n"), 2);
    EXPECT_EQ(errorLine("thing A: TForm\nend\n"), 1);
    EXPECT_EQ(errorLine("object A: TForm\nend\nend\n"), 3);
    // A file reference fails on its own line when parse has no resolver.
    EXPECT_EQ(errorLine("object A: TForm\n  Pic = {@x.png}\nend\n"), 2);
}

TEST(FormText, PositionsMustFitTheStreamsThirtyTwoBits)
{
    struct Case {
        const char *position;
        bool fits;
    };
    // The limit is the signed 32-bit range: both ends and $7FFFFFFF fit, while one past either
    // end, an 11-digit number and $80000000 are refused.
    const Case cases[] = {
        {"2147483647", true}, {"-2147483648", true}, {"$7FFFFFFF", true},
        {"2147483648", false}, {"-2147483649", false}, {"18030180303", false}, {"$80000000", false},
    };
    for (const Case &c : cases) {
        for (const bool itemOrder : {false, true}) {
            const QString text = itemOrder ? QStringLiteral("object A: TForm\n  Panels = <\n    item [%1]\n    end>\nend\n")
                                           : QStringLiteral("object A: TForm\n  object B: TLabel [%1]\n  end\nend\n");
            const QString form = text.arg(QString::fromLatin1(c.position));
            if (!c.fits) {
                try {
                    parse(form);
                    ADD_FAILURE() << c.position << " was taken";
                } catch (const FormTextError &e) {
                    EXPECT_EQ(e.line(), itemOrder ? 3 : 2) << c.position;
                    EXPECT_TRUE(e.message().contains(QStringLiteral("position out of range"))) << e.what();
                }
                continue;
            }
            const FormObject tree = parse(form);
            // A position that fits must also survive the binary stream unchanged.
            EXPECT_EQ(ReadComponentStream(WriteComponentStream(tree)), tree) << c.position;
        }
    }
}

TEST(FormText, FileReferencesGoThroughTheResolver)
{
    QStringList calls;
    // The resolver gets the owning object, the property name and the reference; the bytes it
    // returns become the binary value.
    const BinaryReferenceResolver resolver = [&](const FormObject &owner, const QString &property,
                                                 const QString &reference) {
        calls << owner.className + u'/' + property + u'/' + reference;
        if (reference == u"missing.png")
            throw ZelError(QStringLiteral("cannot read missing.png"));
        return QByteArray("bytes");
    };
    const FormObject root = ParseTextForm(
        QStringLiteral(
            "object F: TuForm\n object B: TuStartBtton\n  PictureHot.Data = {@ img/b.png }\n end\nend\n"),
        resolver);
    EXPECT_EQ(root.children[0].properties[0].value.binary, QByteArray("bytes"));
    // One call, with the spaces inside the braces trimmed from the reference.
    EXPECT_EQ(calls, QStringList{QStringLiteral("TuStartBtton/PictureHot.Data/img/b.png")});
    // An exception thrown by the resolver comes back as a FormTextError whose message keeps the
    // resolver's text.
    try {
        ParseTextForm(QStringLiteral("object F: TuForm\n  Picture.Data = {@missing.png}\nend\n"), resolver);
        FAIL() << "no error";
    } catch (const FormTextError &e) {
        EXPECT_TRUE(e.message().contains(u"cannot read missing.png")) << e.message().toStdString();
    }

    // The writer hook names a file for a binary value; the text then shows {@name} in place of the
    // hex digits.
    const BinaryReferenceWriter writer = [](const FormObject &owner, const QString &property,
                                            const QByteArray &) {
        return std::optional(owner.name + u'_' + property + QStringLiteral(".png"));
    };
    EXPECT_TRUE(WriteTextForm(root, writer).contains(u"PictureHot.Data = {@B_PictureHot.Data.png}"));
}

TEST(FormText, FileEncodings)
{
    const QString text = QStringLiteral("object 主窗口: TForm\r\nend\r\n");
    // Encoding adds a UTF-8 byte order mark to text holding non-ASCII characters and leaves
    // ASCII-only text without one.
    EXPECT_TRUE(EncodeTextFormFile(text).startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(EncodeTextFormFile(QStringLiteral("object A: TForm\r\nend\r\n")).startsWith("\xEF"));
    EXPECT_EQ(DecodeTextFormFile(EncodeTextFormFile(text)), text);
    // Decoding takes UTF-8 with or without the byte order mark.
    EXPECT_EQ(DecodeTextFormFile(text.toUtf8()), text);
    // Not UTF-8: the ANSI code page of the machine that wrote it.
    EXPECT_EQ(DecodeTextFormFile(QByteArray("Caption = '\xBF\xCD\xBB\xA7\xB6\xCB'")),
              QStringLiteral("Caption = '客户端'"));
}
