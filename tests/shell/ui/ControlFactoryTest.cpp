/*
 * Tests the registry of skin control classes and how each class takes its properties. One table,
 * in registration order, gives every class a few skin properties and a check on the widget they
 * produce. The same table is used to build a whole form through BuildSkin and to check each
 * control's exact class, name, parent and geometry. Other tests give one property straight to a
 * class's apply function, as the builder does, and check the reported SkinOutcome and problems.
 * The last tests cover lookups of names that are not registered.
 */
#include "UiTestSupport.h"

#include "shell/ui/ControlFactory.h"
#include "shell/ui/SkinBuilder.h"
#include "shell/ui/controls/TuCombobox.h"
#include "shell/ui/controls/TuEdit.h"
#include "shell/ui/controls/TuForm.h"
#include "shell/ui/controls/TuImage.h"
#include "shell/ui/controls/TuImageButton.h"
#include "shell/ui/controls/TuLable.h"
#include "shell/ui/controls/TuMemoryPwCheckBox.h"
#include "shell/ui/controls/TuPhoneBtn.h"
#include "shell/ui/controls/TuProgressBar.h"
#include "shell/ui/controls/TuSwitch.h"
#include "shell/ui/controls/TuTreeView.h"
#include "shell/ui/controls/TuWebBrowser.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zel;
using zel::test::SkinFromText;
using zel::test::SolidPng;

namespace {

// One registered class, the skin property lines for it and a check run on the widget built from
// them.
struct ClassCase {
    const char *className;
    const char *properties; // beyond position and size, one per line
    std::function<void(QWidget *)> check;
};

// Casts and records a non-fatal failure on a mismatch, but still returns the cast result, which is
// null in that case.
template <class T> T *As(QWidget *w)
{
    T *control = qobject_cast<T *>(w);
    EXPECT_NE(control, nullptr);
    return control;
}

// blue.png in every skin here is a solid 0x2080E0 picture, so the top-left pixel of the picture
// stored for state shows whether the property reached that state.
void ExpectPicture(QWidget *w, TuImageButton::PictureState state = TuImageButton::PictureState::Normal)
{
    auto *button = As<TuImageButton>(w);
    ASSERT_TRUE(button);
    const QImage picture = button->picture(state);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(0x20, 0x80, 0xE0));
}

// Every registered class with the properties a skin gives it, in registration order.
const std::vector<ClassCase> &Cases()
{
    // Built once and reused by several tests. The order must equal RegisteredControlClasses. Each
    // later property line starts with a newline and four spaces, matching the indent that the
    // object template gives the first line.
    static const std::vector<ClassCase> cases = {
        {"TuXnCombobox", "ButtonPicture.Data = {@blue.png}\n    Ctl3D = False",
         [](QWidget *w) {
             auto *combo = As<TuXnCombobox>(w);
             EXPECT_FALSE(combo->ctl3D());
             EXPECT_EQ(combo->buttonPicture().pixelColor(0, 0), QColor(0x20, 0x80, 0xE0));
         }},
        {"TuImageButton", "Picture.Data = {@blue.png}", [](QWidget *w) { ExpectPicture(w); }},
        {"TuURLButton",
         "URL = 'http://pay.example/'\n    URLKind = ukPayPage\n    PictureHot.Data = {@blue.png}",
         [](QWidget *w) {
             auto *button = As<TuURLButton>(w);
             EXPECT_EQ(button->URL(), QStringLiteral("http://pay.example/"));
             EXPECT_EQ(button->URLKind(), TuURLKind::ukPayPage);
             ExpectPicture(w, TuImageButton::PictureState::Hot);
         }},
        {"TuStartBtton", "PictureDown.Data = {@blue.png}",
         [](QWidget *w) { ExpectPicture(w, TuImageButton::PictureState::Down); }},
        {"TuMinimizeButton", "PictureDisabled.Data = {@blue.png}",
         [](QWidget *w) { ExpectPicture(w, TuImageButton::PictureState::Disabled); }},
        {"TuCloseButton", "Hint = '关闭'\n    ShowHint = True",
         [](QWidget *w) { EXPECT_EQ(w->toolTip(), QStringLiteral("关闭")); }},
        {"TuConfigButton", "Enabled = False", [](QWidget *w) { EXPECT_FALSE(w->isEnabled()); }},
        {"TuRegisterButton", "Visible = False", [](QWidget *w) { EXPECT_TRUE(w->isHidden()); }},
        {"TuChangePassButton", "Tag = 7", [](QWidget *w) { EXPECT_EQ(SkinTag(w), 7); }},
        {"TuGetBackPassButton", "Caption = '找回密码'",
         [](QWidget *w) { EXPECT_EQ(As<TuGetBackPassButton>(w)->text(), QStringLiteral("找回密码")); }},
        {"TuWebBrowser", "OpenUrl = 'http://news.example/'",
         [](QWidget *w) {
             auto *browser = As<TuWebBrowser>(w);
             EXPECT_EQ(browser->OpenUrl(), QStringLiteral("http://news.example/"));
             EXPECT_EQ(browser->view(), nullptr)
                 << "the engine starts with the first page, not with the skin";
         }},
        {"TuCurProgressBar", "BackgroundColor = clNavy\n    Max = 200\n    Position = 50",
         [](QWidget *w) {
             auto *bar = As<TuCurProgressBar>(w);
             // The check expects the clNavy constant to become 0x000080.
             EXPECT_EQ(bar->backgroundColor(), QColor(0, 0, 0x80));
             EXPECT_EQ(bar->maximum(), 200);
             EXPECT_EQ(bar->value(), 50);
         }},
        {"TuAllProgressBar", "Transparent = True",
         [](QWidget *w) { EXPECT_TRUE(As<TuAllProgressBar>(w)->isTransparent()); }},
        {"TuLable", "Caption = '服务器'\n    Font.Color = clYellow\n    Font.Height = -14",
         [](QWidget *w) {
             auto *label = As<TuLable>(w);
             EXPECT_EQ(label->text(), QStringLiteral("服务器"));
             EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0));
             // A negative Font.Height is expected to become a pixel size of the same magnitude, so
             // -14 gives 14.
             EXPECT_EQ(label->font().pixelSize(), 14);
             // A label does not fill its background unless the skin says so.
             EXPECT_FALSE(label->autoFillBackground());
         }},
        {"TuInfLable", "Caption = '正在连接'",
         [](QWidget *w) { EXPECT_EQ(As<TuInfLable>(w)->text(), QStringLiteral("正在连接")); }},
        {"TuImage", "Picture.Data = {@blue.png}\n    Stretch = True",
         [](QWidget *w) {
             auto *image = As<TuImage>(w);
             ASSERT_TRUE(image->hasPicture());
             EXPECT_EQ(image->picture().pixelColor(0, 0), QColor(0x20, 0x80, 0xE0));
         }},
        {"TuTreeView", "Color = 3355443\n    Font.Color = clWhite",
         [](QWidget *w) {
             auto *tree = As<TuTreeView>(w);
             // 3355443 = 0x333333
             EXPECT_EQ(tree->palette().color(QPalette::Base), QColor(0x33, 0x33, 0x33));
             EXPECT_EQ(tree->palette().color(QPalette::Text), QColor(Qt::white));
             EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
             EXPECT_FALSE(tree->rootIsDecorated());
             EXPECT_EQ(tree->frameShape(), QFrame::NoFrame);
             EXPECT_EQ(tree->palette().color(QPalette::Inactive, QPalette::Highlight),
                       tree->palette().color(QPalette::Active, QPalette::Highlight));
         }},
        {"TuServerCombobox", "Color = clBlack",
         [](QWidget *w) {
             EXPECT_EQ(As<TuServerCombobox>(w)->palette().color(QPalette::Base), QColor(Qt::black));
         }},
        {"TuResolutionCombobox", "Items.Strings = (\n      '1024*768'\n      '800*600')\n    ItemIndex = 1",
         [](QWidget *w) {
             auto *combo = As<TuResolutionCombobox>(w);
             EXPECT_EQ(combo->count(), 2);
             EXPECT_EQ(combo->currentText(), QStringLiteral("800*600"));
             EXPECT_FALSE(combo->buttonPicture().isNull()) << "DROPCMD by default";
         }},
        {"TuResolutionButton", "Cursor = crHandPoint",
         [](QWidget *w) { EXPECT_EQ(w->cursor().shape(), Qt::PointingHandCursor); }},
        {"TuRepairButton", "Picture.Data = {@blue.png}", [](QWidget *w) { ExpectPicture(w); }},
        {"TuMemoryPwCheckBox", "Caption = '记住密码'\n    checked = True",
         [](QWidget *w) {
             auto *box = As<TuMemoryPwCheckBox>(w);
             EXPECT_EQ(box->text(), QStringLiteral("记住密码"));
             EXPECT_TRUE(box->isChecked());
         }},
        {"TuDwonDropButton", "Picture.Data = {@blue.png}", [](QWidget *w) { ExpectPicture(w); }},
        {"TuCombobox", "Text = 'player1'",
         [](QWidget *w) {
             auto *combo = As<TuCombobox>(w);
             // TuCombobox is editable, and the skin's Text becomes its current text. Its text
             // colour is a fixed default, since the skin sets no colour.
             EXPECT_TRUE(combo->isEditable());
             EXPECT_EQ(combo->currentText(), QStringLiteral("player1"));
             EXPECT_EQ(combo->palette().color(QPalette::Text), QColor(0xD0, 0xCC, 0xC2));
         }},
        {"TuForm", "Color = clWhite",
         [](QWidget *w) { EXPECT_EQ(As<TuForm>(w)->palette().color(QPalette::Window), QColor(Qt::white)); }},
        {"TuIDEdit", "HelpText = '请输入账号'",
         [](QWidget *w) {
             auto *edit = As<TuIDEdit>(w);
             EXPECT_EQ(edit->helpText(), QStringLiteral("请输入账号"));
             // HelpText also sets helpTextDef.
             EXPECT_EQ(edit->helpTextDef(), QStringLiteral("请输入账号"));
         }},
        {"TuPWEdit", "Text = 'abc'",
         [](QWidget *w) {
             auto *edit = As<TuPWEdit>(w);
             EXPECT_EQ(edit->text(), QStringLiteral("abc"));
             // The password edit keeps the real text and shows one asterisk per character, so
             // "abc" displays as "***".
             EXPECT_EQ(edit->displayText(), QStringLiteral("***"));
         }},
        {"TuPhoneBtn", "Caption = '获取验证码'\n    Font.Style = [fsBold]",
         [](QWidget *w) {
             auto *button = As<TuPhoneBtn>(w);
             EXPECT_EQ(button->text(), QStringLiteral("获取验证码"));
             EXPECT_TRUE(button->font().bold());
         }},
        {"TuPhoneRepairButton", "Picture.Data = {@blue.png}", [](QWidget *w) { ExpectPicture(w); }},
        {"TuSwitch",
         "State = tssOff\n    SwitchWidth = 60\n    SwitchHeight = 24\n    ThumbWidth = 18\n    ThumbColor = "
         "clRed\n"
         "    FrameColor = clGreen\n    Color = clBlack",
         [](QWidget *w) {
             auto *toggle = As<TuSwitch>(w);
             EXPECT_EQ(toggle->state(), TuSwitch::tssOff);
             // In the off state, the caption is the off caption, the same one TuSwitch's own test
             // reads from captionOff.
             EXPECT_EQ(toggle->stateCaption(), QStringLiteral("界面化"));
             EXPECT_EQ(toggle->switchWidth(), 60);
             EXPECT_EQ(toggle->switchHeight(), 24);
             EXPECT_EQ(toggle->thumbWidth(), 18);
             EXPECT_EQ(toggle->thumbColor(), QColor(0xFF, 0, 0));
             EXPECT_EQ(toggle->frameColor(), QColor(0, 0x80, 0));
             EXPECT_EQ(toggle->color(), QColor(Qt::black));
         }},
    };
    return cases;
}

// The registry must hold exactly the classes of Cases, in the same order, thirty of them.
TEST(ControlFactory, RegistersTheThirtySkinClassesInOrder)
{
    QStringList registered;
    for (const ControlClass &entry : RegisteredControlClasses())
        registered << QString::fromLatin1(entry.name);
    QStringList expected;
    for (const ClassCase &c : Cases())
        expected << QString::fromLatin1(c.className);
    EXPECT_EQ(registered, expected);
    EXPECT_EQ(registered.size(), 30);
}

// Builds one skin text: a MainForm object with one child per case. The geometry is derived from
// the index, for example index 2 gives Left 12, Top 9, Width 102, Height 30.
TEST(ControlFactory, EveryClassIsBuiltFromASkinWithItsKeyProperties)
{
    QString text = QStringLiteral("object MainForm: TMainForm\n  ClientWidth = 977\n  ClientHeight = 656\n");
    int index = 0;
    for (const ClassCase &c : Cases()) {
        text += QStringLiteral("  object C%1: %2\n    Left = %3\n    Top = %4\n    Width = %5\n    Height = "
                               "30\n    %6\n  end\n")
                    .arg(index)
                    .arg(QString::fromLatin1(c.className))
                    .arg(10 + index)
                    .arg(5 + 2 * index)
                    .arg(100 + index)
                    .arg(QString::fromUtf8(c.properties));
        ++index;
    }
    text += QStringLiteral("end\n");
    // Supplies the file that the {@blue.png} references in the property text resolve to.
    const QMap<QString, QByteArray> files = {
        {QStringLiteral("blue.png"), SolidPng(QColor(0x20, 0x80, 0xE0))}};

    TuForm form;
    const SkinBuildResult result = BuildSkin(SkinFromText(text.toUtf8().constData(), files), &form);

    // Any problem the builder reports fails the test and is printed one per line.
    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join(QLatin1Char('\n')).toStdString();
    // One control per object, in the order the objects appear in the text.
    ASSERT_EQ(result.controls.size(), qsizetype(Cases().size()));
    for (size_t i = 0; i < Cases().size(); ++i) {
        const ClassCase &c = Cases()[i];
        SCOPED_TRACE(c.className);
        const SkinControl &made = result.controls[qsizetype(i)];
        EXPECT_EQ(made.className, QString::fromLatin1(c.className));
        EXPECT_EQ(made.name, QStringLiteral("C%1").arg(i));
        ASSERT_TRUE(made.widget);
        // The exact class, not a relative: the window wires controls by their exact class.
        EXPECT_EQ(QString::fromLatin1(made.widget->metaObject()->className()),
                  QStringLiteral("zel::") + QString::fromLatin1(c.className));
        EXPECT_EQ(made.widget->parentWidget(), &form);
        EXPECT_EQ(made.widget->geometry(), QRect(10 + int(i), 5 + 2 * int(i), 100 + int(i), 30));
        // Looking a control up by its component name returns the same widget.
        EXPECT_EQ(result.control(made.name), made.widget);
        c.check(made.widget);
    }
}

// One property of a single object of that class, read from skin text.
FormProperty PropertyOf(const char *className, const char *property)
{
    const QMap<QString, QByteArray> files = {
        {QStringLiteral("blue.png"), SolidPng(QColor(0x20, 0x80, 0xE0))}};
    const QString text = QStringLiteral("object F: TMainForm\n  object C: %1\n    %2\n  end\nend\n")
                             .arg(QString::fromLatin1(className), QString::fromUtf8(property));
    // value(0) on a missing child or property gives a default-constructed value instead of
    // failing.
    return SkinFromText(text.toUtf8().constData(), files).children.value(0).properties.value(0);
}

struct OwnApplied {
    SkinOutcome outcome;
    QStringList problems;
};

// Hands the property to the class, as the builder does, and then the fonts the class keeps for
// after the object's last property.
OwnApplied ApplyOwn(const ControlClass &entry, QWidget *control, const FormProperty &property)
{
    OwnApplied applied;
    QList<SkinPendingFont> fonts;
    const SkinProperty::Report report = [&](const QString &text) { applied.problems << text; };
    applied.outcome = entry.apply(control, SkinProperty(property, report, fonts));
    for (const SkinPendingFont &font : fonts)
        font.apply(font.parts);
    return applied;
}

// A property of its own for every registered class, applied by the class without the builder.
TEST(ControlFactory, EveryClassAppliesItsOwnProperties)
{
    // Each entry sets a property that differs from the one in Cases where possible. The entries
    // must follow registration order, because the loop pairs them with RegisteredControlClasses by
    // index.
    const std::vector<ClassCase> own = {
        {"TuXnCombobox", "Ctl3D = False", [](QWidget *w) { EXPECT_FALSE(As<TuXnCombobox>(w)->ctl3D()); }},
        {"TuImageButton", "PictureDisabled.Data = {@blue.png}",
         [](QWidget *w) { ExpectPicture(w, TuImageButton::PictureState::Disabled); }},
        {"TuURLButton", "URLKind = ukContactPage",
         [](QWidget *w) { EXPECT_EQ(As<TuURLButton>(w)->URLKind(), TuURLKind::ukContactPage); }},
        {"TuStartBtton", "PictureHot.Data = {@blue.png}",
         [](QWidget *w) { ExpectPicture(w, TuImageButton::PictureState::Hot); }},
        {"TuMinimizeButton", "Caption = '最小化'",
         [](QWidget *w) { EXPECT_EQ(As<TuMinimizeButton>(w)->text(), QStringLiteral("最小化")); }},
        {"TuCloseButton", "PictureDown.Data = {@blue.png}",
         [](QWidget *w) { ExpectPicture(w, TuImageButton::PictureState::Down); }},
        {"TuConfigButton", "Picture.Data = {@blue.png}", [](QWidget *w) { ExpectPicture(w); }},
        {"TuRegisterButton", "Caption = '注册'",
         [](QWidget *w) { EXPECT_EQ(As<TuRegisterButton>(w)->text(), QStringLiteral("注册")); }},
        {"TuChangePassButton", "Picture.Data = {@blue.png}", [](QWidget *w) { ExpectPicture(w); }},
        {"TuGetBackPassButton", "PictureHot.Data = {@blue.png}",
         [](QWidget *w) { ExpectPicture(w, TuImageButton::PictureState::Hot); }},
        {"TuWebBrowser", "OpenUrl = 'http://news.example/'",
         [](QWidget *w) {
             EXPECT_EQ(As<TuWebBrowser>(w)->OpenUrl(), QStringLiteral("http://news.example/"));
         }},
        {"TuCurProgressBar", "Max = 7", [](QWidget *w) { EXPECT_EQ(As<TuCurProgressBar>(w)->maximum(), 7); }},
        {"TuAllProgressBar", "BackgroundColor = clTeal",
         [](QWidget *w) { EXPECT_EQ(As<TuAllProgressBar>(w)->backgroundColor(), QColor(0, 0x80, 0x80)); }},
        {"TuLable", "Alignment = taRightJustify",
         [](QWidget *w) {
             EXPECT_EQ(As<TuLable>(w)->alignment(), Qt::AlignRight | Qt::AlignTop)
                 << "the vertical part stays";
         }},
        {"TuInfLable", "Transparent = False", [](QWidget *w) { EXPECT_TRUE(w->autoFillBackground()); }},
        {"TuImage", "Picture.Data = {@blue.png}",
         [](QWidget *w) { EXPECT_TRUE(As<TuImage>(w)->hasPicture()); }},
        {"TuTreeView", "Color = clNavy",
         [](QWidget *w) { EXPECT_EQ(w->palette().color(QPalette::Base), QColor(0, 0, 0x80)); }},
        {"TuServerCombobox", "Items.Strings = (\n      'a'\n      'b')",
         [](QWidget *w) { EXPECT_EQ(As<TuServerCombobox>(w)->count(), 2); }},
        {"TuResolutionCombobox", "ButtonPicture.Data = {@blue.png}",
         [](QWidget *w) {
             EXPECT_EQ(As<TuResolutionCombobox>(w)->buttonPicture().pixelColor(0, 0),
                       QColor(0x20, 0x80, 0xE0));
         }},
        {"TuResolutionButton", "Caption = '分辨率'",
         [](QWidget *w) { EXPECT_EQ(As<TuResolutionButton>(w)->text(), QStringLiteral("分辨率")); }},
        {"TuRepairButton", "PictureDown.Data = {@blue.png}",
         [](QWidget *w) { ExpectPicture(w, TuImageButton::PictureState::Down); }},
        {"TuMemoryPwCheckBox", "checked = True",
         [](QWidget *w) { EXPECT_TRUE(As<TuMemoryPwCheckBox>(w)->isChecked()); }},
        {"TuDwonDropButton", "Caption = 'x'",
         [](QWidget *w) { EXPECT_EQ(As<TuDwonDropButton>(w)->text(), QStringLiteral("x")); }},
        {"TuCombobox", "Text = 'player2'",
         [](QWidget *w) { EXPECT_EQ(As<TuCombobox>(w)->currentText(), QStringLiteral("player2")); }},
        {"TuForm", "Caption = '登录器'",
         [](QWidget *w) { EXPECT_EQ(w->windowTitle(), QStringLiteral("登录器")); }},
        {"TuIDEdit", "HelpTextFont.Color = clRed",
         [](QWidget *w) { EXPECT_EQ(As<TuIDEdit>(w)->helpTextColor(), QColor(0xFF, 0, 0)); }},
        {"TuPWEdit", "MaxLength = 0", [](QWidget *w) { EXPECT_EQ(As<TuPWEdit>(w)->maxLength(), 32767); }},
        {"TuPhoneBtn", "Color = clRed",
         [](QWidget *w) { EXPECT_EQ(w->palette().color(QPalette::Button), QColor(0xFF, 0, 0)); }},
        {"TuPhoneRepairButton", "Picture.Data = {@blue.png}", [](QWidget *w) { ExpectPicture(w); }},
        {"TuSwitch", "State = tssOn",
         [](QWidget *w) { EXPECT_EQ(As<TuSwitch>(w)->state(), TuSwitch::tssOn); }},
    };
    // Every registered class needs an entry here.
    ASSERT_EQ(own.size(), RegisteredControlClasses().size());
    for (size_t i = 0; i < own.size(); ++i) {
        const ClassCase &c = own[i];
        SCOPED_TRACE(c.className);
        const ControlClass &entry = RegisteredControlClasses()[i];
        ASSERT_EQ(QString::fromLatin1(entry.name), QString::fromLatin1(c.className));
        QWidget parent;
        // The stack parent owns the created control and deletes it at the end of each iteration.
        QWidget *control = entry.create(&parent);
        const OwnApplied applied = ApplyOwn(entry, control, PropertyOf(c.className, c.properties));
        EXPECT_EQ(applied.outcome, SkinOutcome::Applied);
        EXPECT_TRUE(applied.problems.isEmpty()) << applied.problems.join(QLatin1Char('\n')).toStdString();
        c.check(control);
    }
}

// What a class says to a property that is not its own, to a value it cannot use, and to one it
// takes with a problem.
TEST(ControlFactory, ClassesLeaveOtherPropertiesAlone)
{
    struct Case {
        const char *className;
        const char *property;
        SkinOutcome outcome;
        QStringList problems;
    };
    const std::vector<Case> cases = {
        {"TuStartBtton", "URL = 'http://misplaced.example/'", SkinOutcome::Unknown, {}},
        {"TuLable", "Picture.Data = {@blue.png}", SkinOutcome::Unknown, {}},
        {"TuServerCombobox", "ButtonPicture.Data = {@blue.png}", SkinOutcome::Unknown, {}},
        {"TuSwitch", "Caption = 'on'", SkinOutcome::Unknown, {}},
        {"TuImage", "Color = clRed", SkinOutcome::Unknown, {}},
        {"TuTreeView", "Text = 'x'", SkinOutcome::Unknown, {}},
        // Those every control has are the builder's.
        {"TuCurProgressBar", "Left = 5", SkinOutcome::Unknown, {}},
        {"TuPWEdit", "Font.Color = clRed", SkinOutcome::Unknown, {}},
        {"TuForm", "Visible = False", SkinOutcome::Unknown, {}},
        {"TuURLButton", "URLKind = ukNowhere", SkinOutcome::BadValue, {}},
        {"TuLable", "Alignment = 'right'", SkinOutcome::BadValue, {}},
        {"TuImage", "Picture.Data = 5", SkinOutcome::BadValue, {}},
        {"TuSwitch",
         "SwitchWidth = 100000",
         SkinOutcome::Applied,
         {QStringLiteral("SwitchWidth 100000 out of range, 4096 used")}},
        {"TuCloseButton",
         "Picture.Data = {0102}",
         SkinOutcome::Applied,
         {QStringLiteral("picture Picture.Data could not be read")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.className) + " " + c.property);
        const ControlClass *entry = FindControlClass(QString::fromLatin1(c.className));
        ASSERT_TRUE(entry);
        QWidget parent;
        QWidget *control = entry->create(&parent);
        // Recorded so the test can check that the class did not move or resize the control, even
        // for Left.
        const QRect geometry = control->geometry();
        const OwnApplied applied = ApplyOwn(*entry, control, PropertyOf(c.className, c.property));
        EXPECT_EQ(applied.outcome, c.outcome);
        EXPECT_EQ(applied.problems.join(QLatin1Char('\n')).toStdString(),
                  c.problems.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(control->geometry(), geometry);
        EXPECT_FALSE(control->isHidden());
    }
    EXPECT_EQ(FindControlClass(QStringLiteral("TButton")), nullptr);
    // Lookups are case-sensitive and return null for names that are not registered.
    EXPECT_EQ(FindControlClass(QStringLiteral("tulable")), nullptr) << "class names are spelt exactly";
}

// CreateControl throws UnknownControlClass carrying the class name, with the form and component
// names in its message.
TEST(ControlFactory, UnknownClassIsReportedWithFormAndComponent)
{
    QWidget parent;
    try {
        CreateControl(QStringLiteral("TButton"), &parent, QStringLiteral("MainForm"),
                      QStringLiteral("Button1"));
        FAIL() << "no error";
    } catch (const UnknownControlClass &error) {
        EXPECT_EQ(error.className(), QStringLiteral("TButton"));
        EXPECT_TRUE(error.message().contains(QStringLiteral("MainForm")));
        EXPECT_TRUE(error.message().contains(QStringLiteral("Button1")));
    }
    // A failed creation leaves no child under the parent.
    EXPECT_TRUE(parent.children().isEmpty());
}

} // namespace
