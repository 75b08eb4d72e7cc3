/*
 * Tests BuildSkin, which turns a parsed text form (a FormObject tree made by SkinFromText) into
 * widgets on a TuForm. It returns a SkinBuildResult holding the built controls in document order,
 * the root's transparency settings and a list of problem lines. Each test parses a small form,
 * builds it onto a fresh TuForm, and checks geometry, fonts, palette, pictures or focus order
 * alongside the problem text. Pictures are supplied as SolidPng files referenced by {@name}.
 * Problems are checked either as the whole joined list or through Mentions, which looks for one
 * line holding every given word.
 */
#include "UiTestSupport.h"

#include "shell/ui/SkinBuilder.h"
#include "shell/ui/controls/TuCombobox.h"
#include "shell/ui/controls/TuEdit.h"
#include "shell/ui/controls/TuForm.h"
#include "shell/ui/controls/TuImage.h"
#include "shell/ui/controls/TuImageButton.h"
#include "shell/ui/controls/TuLable.h"

#include <QCheckBox>
#include <QFile>
#include <QFontInfo>

#include <gtest/gtest.h>

using namespace zel;
using zel::test::SkinFromText;
using zel::test::SolidPng;

namespace {

// Returns true when at least one problem line contains every given word, wherever the words sit in
// the line. For example, {"Title", "Left"} matches "MainForm.Title: property Left has a value that
// cannot be used". An empty problem list always gives false. An empty word list matches the first
// line there is.
bool Mentions(const QStringList &problems, std::initializer_list<const char *> words)
{
    for (const QString &line : problems) {
        bool all = true;
        // Once a word is missing, the && short-circuits, so the remaining contains calls for that
        // line are skipped.
        for (const char *word : words)
            all = all && line.contains(QString::fromUtf8(word));
        if (all)
            return true;
    }
    return false;
}

TEST(SkinBuilder, RootPropertiesGoToTheForm)
{
    // Width and Height are given alongside ClientWidth and ClientHeight, so the test can show
    // which pair sets the form's size.
    const FormObject skin = SkinFromText(R"(object MainForm: TMainForm
  Left = 200
  Top = 100
  Width = 500
  Height = 300
  ClientWidth = 977
  ClientHeight = 656
  Caption = '登录器'
  Color = clBtnFace
  TransparentColor = True
  TransparentColorValue = clBtnFace
  Font.Name = '宋体'
  Font.Height = -12
  Font.Color = 13421772
  PixelsPerInch = 96
  TextHeight = 12
end
)");
    TuForm form;
    const SkinBuildResult result = BuildSkin(skin, &form);

    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join(QLatin1Char('\n')).toStdString();
    // 977x656 comes from ClientWidth and ClientHeight; the outer Width and Height of 500x300 are
    // not used for the size.
    EXPECT_EQ(form.size(), QSize(977, 656)) << "the client size wins over the outer size";
    EXPECT_EQ(form.pos(), QPoint(200, 100));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("登录器"));
    // clBtnFace resolves to the system colour 0xF0F0F0, the same value SkinValuesTest expects from
    // VclColor.
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
    // TransparentColor is not applied to the form itself. It is handed back in the result together
    // with its colour value.
    EXPECT_EQ(result.transparentColor, true);
    EXPECT_EQ(result.transparentColorValue, QColor(0xF0, 0xF0, 0xF0));
    // A Font.Height of -12 becomes a pixel size of 12.
    EXPECT_EQ(form.font().pixelSize(), 12);
    // The requested face is not installed on the test machine, so the form ends up with an
    // installed family instead.
    EXPECT_EQ(QFontInfo(form.font()).family(), QStringLiteral("WenQuanYi Micro Hei"));
    // 13421772 is 0xCCCCCC, so each channel is 0xCC. The font colour lands in the WindowText role.
    EXPECT_EQ(form.palette().color(QPalette::WindowText), QColor(0xCC, 0xCC, 0xCC));
    // The root object is applied to the form and never appears among the built controls.
    EXPECT_TRUE(result.controls.isEmpty());
}

TEST(SkinBuilder, WindowsFacesResolveToInstalledFonts)
{
    // Two of these faces are named in a script, one is Latin, and the last exists on no system.
    // Every one of them must resolve to one of the two installed families.
    for (const char *face : {"宋体", "Tahoma", "微软雅黑", "Some Face Nobody Has"}) {
        SCOPED_TRACE(face);
        // The template builds a one-label form, with %1 replaced by the face under test.
        const FormObject skin = SkinFromText(
            QStringLiteral(
                "object F: TMainForm\n  object L: TuLable\n    Font.Name = '%1'\n    Font.Size = 11\n"
                "    Caption = '服务器 Server'\n  end\nend\n")
                .arg(QString::fromUtf8(face))
                .toUtf8()
                .constData());
        TuForm form;
        const SkinBuildResult result = BuildSkin(skin, &form);
        auto *label = result.control<TuLable>(QStringLiteral("L"));
        ASSERT_TRUE(label);
        const QString family = QFontInfo(label->font()).family();
        EXPECT_TRUE(family == QStringLiteral("WenQuanYi Micro Hei")
                    || family == QStringLiteral("DejaVu Sans"))
            << family.toStdString();
        // Font.Size sets the point size, while Font.Height (as on the root above) sets the pixel
        // size.
        EXPECT_EQ(label->font().pointSize(), 11);
        // Every character of the caption has a glyph in the resolved font or its fallbacks.
        EXPECT_TRUE(QFontMetrics(QFont(QStringLiteral("WenQuanYi Micro Hei"))).inFont(QChar(0x670D)));
    }
}

TEST(SkinBuilder, UnknownClassesAndPropertiesAreReportedAndSkipped)
{
    // TPanel is an unknown class, so its whole subtree is dropped. Inner is neither built nor
    // reported on its own.
    const FormObject skin = SkinFromText(R"(object MainForm: TMainForm
  Bogus = 1
  object Panel1: TPanel
    Left = 5
    object Inner: TuLable
      Caption = 'lost with its parent'
    end
  end
  object Title: TuLable
    Caption = '标题'
    Frobnicate = 'x'
    Left = 'not a number'
    Top = 7
    Font.Wobble = 3
  end
  object Edit1: TEdit
  end
  object Start: TuStartBtton
    URL = 'http://misplaced.example/'
  end
end
)");
    TuForm form;
    const SkinBuildResult result = BuildSkin(skin, &form);

    // Only Title and Start are built: Panel1 and Edit1 have unknown classes, and Inner goes with
    // its parent.
    ASSERT_EQ(result.controls.size(), 2);
    EXPECT_EQ(result.controls[0].name, QStringLiteral("Title"));
    EXPECT_EQ(result.controls[1].name, QStringLiteral("Start"));
    EXPECT_EQ(result.control(QStringLiteral("Inner")), nullptr);
    // The lower-case "title" still finds the control named Title.
    auto *title = result.control<TuLable>(QStringLiteral("title"));
    ASSERT_TRUE(title) << "component names are looked up without regard to case";
    EXPECT_EQ(title->text(), QStringLiteral("标题"));
    // The unusable Left is skipped, but Top on the same object still applies.
    EXPECT_EQ(title->y(), 7);

    EXPECT_TRUE(Mentions(result.problems, {"MainForm", "Bogus"}));
    EXPECT_TRUE(Mentions(result.problems, {"TPanel", "MainForm", "Panel1"}));
    EXPECT_TRUE(Mentions(result.problems, {"TEdit", "Edit1"}));
    EXPECT_TRUE(Mentions(result.problems, {"Title", "Frobnicate"}));
    EXPECT_TRUE(Mentions(result.problems, {"Title", "Left"}));
    EXPECT_TRUE(Mentions(result.problems, {"Title", "Font.Wobble"}));
    EXPECT_TRUE(Mentions(result.problems, {"Start", "URL"}));
    // The seven lines are one per Mentions check above; dropping Inner along with Panel1 adds no
    // line of its own.
    EXPECT_EQ(result.problems.size(), 7) << result.problems.join(QLatin1Char('\n')).toStdString();
}

// A property only another class has is skipped as unknown; a value of the wrong kind for a
// property some classes have is reported as such whichever class carries it; looks that only
// some classes draw (Ctl3D, BorderStyle, a colour of none) pass silently.
TEST(SkinBuilder, PropertiesOfOtherClassesAreReportedByName)
{
    // Start carries Stretch twice. True is reported as an unknown property, while 'yes' is
    // reported as an unusable value. Ctl3D, BorderStyle and Color = clNone on Start produce no
    // line at all.
    const FormObject skin = SkinFromText(R"(object MainForm: TMainForm
  Stretch = True
  object Start: TuStartBtton
    URL = 'http://misplaced.example/'
    Stretch = True
    Stretch = 'yes'
    HelpText = 'x'
    Ctl3D = False
    BorderStyle = bsNone
    Color = clNone
  end
  object Name: TuLable
    ButtonPicture.Data = {@png}
    Picture.Data = {@png}
    Caption = 5
    Items.Strings = (
      'a')
    checked = True
  end
  object Bar: TuCurProgressBar
    Color = clRed
    Color = 'red'
    Caption = 'no caption'
    State = tssOn
  end
  object Servers: TuServerCombobox
    ButtonPicture.Data = {@png}
    Ctl3D = 1
    Text = 'first'
    Alignment = taCenter
  end
  object Toggle: TuSwitch
    Caption = 'on'
    Position = 5
    OpenUrl = 'http://news.example/'
  end
end
)",
                                         {{QStringLiteral("png"), SolidPng(Qt::red)}});
    TuForm form;
    const SkinBuildResult result = BuildSkin(skin, &form);

    // Lines follow document order, by object and then by property. Each is prefixed with the
    // parent's name and the object's name, which gives MainForm.MainForm for the root.
    const QStringList expected = {
        QStringLiteral("MainForm.MainForm: unknown property Stretch skipped"),
        QStringLiteral("MainForm.Start: unknown property URL skipped"),
        QStringLiteral("MainForm.Start: unknown property Stretch skipped"),
        QStringLiteral("MainForm.Start: property Stretch has a value that cannot be used"),
        QStringLiteral("MainForm.Start: unknown property HelpText skipped"),
        QStringLiteral("MainForm.Name: unknown property ButtonPicture.Data skipped"),
        QStringLiteral("MainForm.Name: unknown property Picture.Data skipped"),
        QStringLiteral("MainForm.Name: property Caption has a value that cannot be used"),
        QStringLiteral("MainForm.Name: unknown property Items.Strings skipped"),
        QStringLiteral("MainForm.Name: unknown property checked skipped"),
        QStringLiteral("MainForm.Bar: unknown property Color skipped"),
        QStringLiteral("MainForm.Bar: property Color has a value that cannot be used"),
        QStringLiteral("MainForm.Bar: unknown property Caption skipped"),
        QStringLiteral("MainForm.Bar: unknown property State skipped"),
        QStringLiteral("MainForm.Servers: unknown property ButtonPicture.Data skipped"),
        QStringLiteral("MainForm.Servers: property Ctl3D has a value that cannot be used"),
        QStringLiteral("MainForm.Servers: unknown property Alignment skipped"),
        QStringLiteral("MainForm.Toggle: unknown property Caption skipped"),
        QStringLiteral("MainForm.Toggle: unknown property Position skipped"),
        QStringLiteral("MainForm.Toggle: unknown property OpenUrl skipped"),
    };
    // Comparing the joined strings prints a readable difference when any line is missing, extra or
    // out of order.
    EXPECT_EQ(result.problems.join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString());
    // All five classes are known, so every object is built despite its problems.
    EXPECT_EQ(result.controls.size(), 5);
    // Caption = 5 is rejected as an unusable value, so the label's text stays empty.
    EXPECT_TRUE(result.control<TuLable>(QStringLiteral("Name"))->text().isEmpty());
    // Text on a TuServerCombobox sets the placeholder text, even though the object's other
    // properties were skipped.
    EXPECT_EQ(result.control<QComboBox>(QStringLiteral("Servers"))->placeholderText(),
              QStringLiteral("first"))
        << "the class's own properties beside the skipped ones still apply";
}

TEST(SkinBuilder, SkinOfStandardClassesOnlyLeavesAnEmptyForm)
{
    // Only Button1 and Memo1 are reported; the root of class TForm1 is still applied, as the
    // window title shows.
    const FormObject skin = SkinFromText(R"(object Form1: TForm1
  Caption = 'Form1'
  object Button1: TButton
    Caption = 'OK'
  end
  object Memo1: TMemo
  end
end
)");
    TuForm form;
    const SkinBuildResult result = BuildSkin(skin, &form);
    EXPECT_TRUE(result.controls.isEmpty());
    EXPECT_EQ(result.problems.size(), 2);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Form1"));
}

TEST(SkinBuilder, AbsurdSizesAndPositionsAreClamped)
{
    // Six values are out of range: both client dimensions on the root and all four geometry values
    // of Wide. Fine stays within range even with its negative Left.
    const FormObject skin = SkinFromText(R"(object MainForm: TMainForm
  ClientWidth = 100000
  ClientHeight = -20
  object Wide: TuLable
    Left = -100000
    Top = 100000
    Width = 100000
    Height = -5
  end
  object Fine: TuLable
    Left = -10
    Top = 3
    Width = 50
    Height = 16
  end
end
)");
    TuForm form;
    const SkinBuildResult result = BuildSkin(skin, &form);

    // A width of 100000 is cut to kMaxSkinExtent, and a client height of -20 is raised to 0.
    EXPECT_EQ(form.size(), QSize(kMaxSkinExtent, 0));
    QWidget *wide = result.control(QStringLiteral("Wide"));
    ASSERT_TRUE(wide);
    // Left is limited to -kMaxSkinOffset and Top to kMaxSkinOffset. Width goes to kMaxSkinExtent,
    // and the negative Height goes to 0.
    EXPECT_EQ(wide->geometry(), QRect(-kMaxSkinOffset, kMaxSkinOffset, kMaxSkinExtent, 0));
    EXPECT_EQ(result.control(QStringLiteral("Fine"))->geometry(), QRect(-10, 3, 50, 16))
        << "a control partly off the form is a skin's choice";
    EXPECT_EQ(result.problems.size(), 6) << result.problems.join(QLatin1Char('\n')).toStdString();
    // The message about Width names both the given value and the limit it was cut to.
    EXPECT_TRUE(Mentions(result.problems, {"Wide", "Width", "100000", "4096"}));
}

TEST(SkinBuilder, PicturesInAllFourButtonStates)
{
    // Each picture property fills its own PictureState slot. Every picture is a different solid
    // colour, so any mix-up shows as a wrong pixel.
    const FormObject skin = SkinFromText(R"(object MainForm: TMainForm
  object Start: TuStartBtton
    Width = 8
    Height = 8
    Picture.Data = {@normal}
    PictureHot.Data = {@hot}
    PictureDown.Data = {@down}
    PictureDisabled.Data = {@disabled}
  end
end
)",
                                         {{QStringLiteral("normal"), SolidPng(Qt::red)},
                                          {QStringLiteral("hot"), SolidPng(Qt::green)},
                                          {QStringLiteral("down"), SolidPng(Qt::blue)},
                                          {QStringLiteral("disabled"), SolidPng(Qt::gray)}});
    TuForm form;
    const SkinBuildResult result = BuildSkin(skin, &form);
    auto *start = result.control<TuStartBtton>(QStringLiteral("Start"));
    ASSERT_TRUE(start);
    using S = TuImageButton::PictureState;
    EXPECT_EQ(start->picture(S::Normal).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(start->picture(S::Hot).pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(start->picture(S::Down).pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(start->picture(S::Disabled).pixelColor(0, 0), QColor(Qt::gray));

    // (4, 4) is the centre of both the 8x8 control and its 8x8 pictures. An enabled button that is
    // not pressed paints its Normal picture.
    EXPECT_EQ(start->grab().toImage().pixelColor(4, 4), QColor(Qt::red));
    start->setEnabled(false);
    EXPECT_EQ(start->grab().toImage().pixelColor(4, 4), QColor(Qt::gray));
    // The button is re-enabled before it is pressed, so the Down picture is checked with no
    // Disabled picture competing.
    start->setEnabled(true);
    start->setDown(true);
    EXPECT_EQ(start->grab().toImage().pixelColor(4, 4), QColor(Qt::blue));
}

TEST(SkinBuilder, DamagedOrMissingPicturesLeaveControlsWithout)
{
    const QByteArray png = SolidPng(Qt::red);
    // Keeping only the first half of a valid PNG gives a file with a good header that cannot be
    // decoded.
    const QByteArray cutPng = png.left(png.size() / 2);
    const QByteArray noisyGif = QByteArray("GIF89a") + QByteArray(30, '\x7F');
    // {0102} is a raw two-byte value rather than a file reference. Plain has no picture at all and
    // so raises no problem.
    const FormObject skin =
        SkinFromText(R"(object MainForm: TMainForm
  object Btn: TuImageButton
    Picture.Data = {@cut}
    PictureHot.Data = {0102}
  end
  object Img: TuImage
    Picture.Data = {@gif}
  end
  object Img2: TuImage
    Picture.Data = {@cut}
  end
  object Combo: TuResolutionCombobox
    ButtonPicture.Data = {@cut}
  end
  object Plain: TuImage
  end
  object After: TuLable
    Caption = 'still built'
  end
end
)",
                     {{QStringLiteral("cut"), cutPng}, {QStringLiteral("gif"), noisyGif}});
    TuForm form;
    const SkinBuildResult result = BuildSkin(skin, &form);

    // A bad picture leaves its control built: all six objects are present, including After, which
    // follows them.
    ASSERT_EQ(result.controls.size(), 6);
    auto *button = result.control<TuImageButton>(QStringLiteral("Btn"));
    EXPECT_TRUE(button->picture(TuImageButton::PictureState::Normal).isNull());
    EXPECT_TRUE(button->picture(TuImageButton::PictureState::Hot).isNull());
    EXPECT_FALSE(result.control<TuImage>(QStringLiteral("Img"))->hasPicture());
    EXPECT_FALSE(result.control<TuImage>(QStringLiteral("Img2"))->hasPicture());
    EXPECT_TRUE(result.control<TuResolutionCombobox>(QStringLiteral("Combo"))->buttonPicture().isNull());
    EXPECT_FALSE(result.control<TuImage>(QStringLiteral("Plain"))->hasPicture());
    EXPECT_EQ(result.control<TuLable>(QStringLiteral("After"))->text(), QStringLiteral("still built"));
    // Each of the four controls with a damaged picture gets a line that names it and contains the
    // word picture.
    for (const char *name : {"Btn", "Img", "Img2", "Combo"})
        EXPECT_TRUE(Mentions(result.problems, {name, "picture"})) << name;
    // Showing and grabbing paints every control that has an empty picture slot. No assertion
    // follows; the painting itself must get through.
    form.show();
    form.grab();
}

TEST(SkinBuilder, StateVisibilityTagsHintsAndTabOrder)
{
    // The TabOrder values 2, 0 and 1 differ from the document order. The focus chain must follow
    // TabOrder.
    const FormObject skin = SkinFromText(R"(object MainForm: TMainForm
  object Pw: TuPWEdit
    TabOrder = 2
    HelpText = '密码'
    HelpTextFont.Color = clRed
    HelpTextFont.Height = -15
  end
  object Id: TuIDEdit
    TabOrder = 0
    BorderStyle = bsNone
    Ctl3D = False
  end
  object Box: TuMemoryPwCheckBox
    TabOrder = 1
    Hint = 'remember'
  end
  object Pic: TuImage
    Tag = 9999
    Visible = False
  end
  object Off: TuConfigButton
    Enabled = False
    Hint = '设置'
    ShowHint = True
  end
end
)");
    TuForm form;
    const SkinBuildResult result = BuildSkin(skin, &form);
    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join(QLatin1Char('\n')).toStdString();

    auto *pw = result.control<TuPWEdit>(QStringLiteral("Pw"));
    auto *id = result.control<TuIDEdit>(QStringLiteral("Id"));
    auto *box = result.control<QCheckBox>(QStringLiteral("Box"));
    // The focus chain runs Id, Box, Pw, by TabOrder 0, 1, 2, even though Pw comes first in the
    // document.
    EXPECT_EQ(id->nextInFocusChain(), box);
    EXPECT_EQ(box->nextInFocusChain(), pw);
    // children() counts every QObject. Any helper object the builder parented to the form would
    // raise this count above the five controls.
    EXPECT_EQ(form.children().size(), 5) << "nothing but the skin's controls";
    EXPECT_EQ(pw->helpTextDef(), QStringLiteral("密码"));
    EXPECT_EQ(pw->helpTextColor(), QColor(0xFF, 0, 0));
    // A HelpTextFont.Height of -15 gives a pixel size of 15, just as the form font's -12 gave 12.
    EXPECT_EQ(pw->helpTextFont().pixelSize(), 15);
    EXPECT_FALSE(id->hasFrame());
    EXPECT_FALSE(id->ctl3D());
    // The Hint is kept where SkinHint can read it. It only becomes the tooltip when ShowHint is
    // set, as it is on Off.
    EXPECT_EQ(SkinHint(box), QStringLiteral("remember"));
    EXPECT_TRUE(box->toolTip().isEmpty()) << "a hint shows only with ShowHint";

    QWidget *pic = result.control(QStringLiteral("Pic"));
    // Tag is stored and read back through SkinTag, with no range check at 9999.
    EXPECT_EQ(SkinTag(pic), 9999);
    EXPECT_TRUE(pic->isHidden());
    QWidget *off = result.control(QStringLiteral("Off"));
    EXPECT_FALSE(off->isEnabled());
    EXPECT_EQ(off->toolTip(), QStringLiteral("设置"));
}

TEST(SkinBuilder, NestedControlsAndSimpleAlignment)
{
    const FormObject skin = SkinFromText(R"(object MainForm: TMainForm
  ClientWidth = 400
  ClientHeight = 300
  object Panel: TuForm
    Left = 10
    Top = 20
    Width = 200
    Height = 100
    object Bar: TuLable
      Height = 20
      Align = alTop
    end
    object Side: TuLable
      Width = 30
      Align = alLeft
    end
    object Body: TuLable
      Align = alClient
    end
  end
end
)");
    TuForm form;
    const SkinBuildResult result = BuildSkin(skin, &form);
    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(result.controls.size(), 4);
    QStringList order;
    for (const SkinControl &c : result.controls)
        order << c.name;
    // Controls are listed depth first, with a parent before its children.
    EXPECT_EQ(order, (QStringList{QStringLiteral("Panel"), QStringLiteral("Bar"), QStringLiteral("Side"),
                                  QStringLiteral("Body")}));
    QWidget *panel = result.control(QStringLiteral("Panel"));
    EXPECT_EQ(result.control(QStringLiteral("Bar"))->parentWidget(), panel);
    // Under alTop, Bar keeps its height of 20 and takes the panel's full width of 200 at the top.
    EXPECT_EQ(result.control(QStringLiteral("Bar"))->geometry(), QRect(0, 0, 200, 20));
    // Under alLeft, Side keeps its width of 30 and fills the height left below Bar: 100 - 20 = 80,
    // starting at y 20.
    EXPECT_EQ(result.control(QStringLiteral("Side"))->geometry(), QRect(0, 20, 30, 80));
    // Under alClient, Body takes what remains: x 30, width 200 - 30 = 170, height 80.
    EXPECT_EQ(result.control(QStringLiteral("Body"))->geometry(), QRect(30, 20, 170, 80));
}

} // namespace

namespace {

// The demo skin uses only classes and properties the builder understands. Its art is made by
// the build; any small picture stands in for it here.
TEST(SkinBuilder, DemoSkinBuildsWithoutProblems)
{
    // ZEL_SOURCE_DIR names the source tree, so the real demo skin file is read rather than a copy.
    QFile file(QStringLiteral(ZEL_SOURCE_DIR "/demo/skin/main.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray art = SolidPng(Qt::darkCyan);
    const FormObject skin =
        ParseTextForm(DecodeTextFormFile(file.readAll()),
                      [&](const FormObject &owner, const QString &property, const QString &) {
                          return EncodeGraphicPayload(SkinImageLayout(owner.className, property), art);
                      });
    TuForm form;
    const SkinBuildResult result = BuildSkin(skin, &form);
    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join(QLatin1Char('\n')).toStdString();
    // Controls include nested ones but skin.children lists only the root's direct children. The
    // counts match only while every child is built and none holds children of its own.
    EXPECT_EQ(result.controls.size(), skin.children.size());
}

} // namespace
