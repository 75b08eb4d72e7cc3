/*
 * Tests TuEdit and its TuIDEdit, TuPWEdit and TuCombobox relatives. Most checks render the widget
 * offscreen and count pixels of a given colour. They cover the hint drawn over an empty, unfocused
 * edit, the hint's colour, which hint helpTextDef remembers, password masking, how Enter is
 * handled and vertical centring of the text. EditWindow places the edit beside a second line edit
 * that takes the focus, so the edit starts out unfocused.
 */
#include "shell/ui/controls/TuEdit.h"
#include "shell/ui/controls/TuCombobox.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace zel;

namespace {

// Pixels drawn in the hint colour: silver, or silver blended towards the white background by
// anti-aliasing; the edit's own black text and blue frame never qualify.
int SilverPixels(const QImage &image, QRect area)
{
    // Counts grey pixels whose equal channels fall within 0xB8 to 0xC8 inclusive. QRect's bottom
    // and right are inclusive, which is why the loops use <=.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() == c.green() && c.green() == c.blue() && c.red() >= 0xB8 && c.red() <= 0xC8)
                ++count;
        }
    }
    return count;
}

QImage Shot(QWidget &w)
{
    // Converting to RGB32 lets two shots be compared pixel for pixel, whatever format grab
    // returns.
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

struct EditWindow {
    QWidget window;
    TuIDEdit *edit = new TuIDEdit(&window);
    QLineEdit *other = new QLineEdit(&window);
    EditWindow()
    {
        window.resize(240, 80);
        edit->setGeometry(10, 10, 200, 26);
        other->setGeometry(10, 45, 200, 26);
        // A white base makes anti-aliased silver blend toward white, so edge pixels still pass
        // SilverPixels' equal-channel test.
        QPalette colours = edit->palette();
        colours.setColor(QPalette::Base, Qt::white);
        edit->setPalette(colours);
        window.show();
        // Activating the window and focusing the other edit guarantees that TuIDEdit starts
        // without focus.
        QApplication::setActiveWindow(&window);
        other->setFocus();
    }
    QRect hintArea() const { return QRect(5, 3, 120, 20); }
};

TEST(TuEdit, EmptyUnfocusedEditShowsItsHintInSilver)
{
    EditWindow w;
    ASSERT_FALSE(w.edit->hasFocus());
    EXPECT_EQ(w.edit->helpText(), QStringLiteral(" 用户名/邮箱/手机号"));
    // Requiring more than 10 pixels keeps the check independent of the exact glyph shapes.
    EXPECT_GT(SilverPixels(Shot(*w.edit), w.hintArea()), 10);
}

// A focused edit, or one holding text, looks the same with and without a hint.
TEST(TuEdit, NoHintWhileFocusedOrHoldingText)
{
    for (bool focused : {true, false}) {
        SCOPED_TRACE(focused ? "focused" : "holding text");
        EditWindow w;
        if (focused) {
            w.edit->setFocus();
            ASSERT_TRUE(w.edit->hasFocus());
        } else {
            w.edit->setText(QStringLiteral("player"));
        }
        // Freeze the caret so both shots see it the same way.
        w.edit->setCursorPosition(0);
        // A flash time of 0 stops the caret blinking, so shots taken moments apart match. The
        // original value of 1000 is restored after the loop.
        QApplication::setCursorFlashTime(0);
        const QImage withHint = Shot(*w.edit);
        w.edit->SetHelpText(QString());
        EXPECT_EQ(Shot(*w.edit), withHint);
        w.edit->SetHelpText(QStringLiteral("某个提示"));
        EXPECT_EQ(Shot(*w.edit), withHint);
    }
    QApplication::setCursorFlashTime(1000);
}

TEST(TuEdit, HintFollowsSetHelpTextAndItsColour)
{
    EditWindow w;
    w.edit->SetHelpText(QString());
    EXPECT_EQ(SilverPixels(Shot(*w.edit), w.hintArea()), 0);

    w.edit->SetHelpText(QStringLiteral("账号"));
    w.edit->setHelpTextColor(QColor(0xFF, 0, 0));
    const QImage shot = Shot(*w.edit);
    // A red hint leaves no silver. The loop then counts pixels with red above 200 and equal green
    // and blue below 120, which is red or red blended with grey.
    EXPECT_EQ(SilverPixels(shot, w.hintArea()), 0);
    int red = 0;
    for (int x = 5; x < 60; ++x) {
        for (int y = 3; y < 23; ++y) {
            const QColor c = shot.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 120 && c.green() == c.blue();
        }
    }
    EXPECT_GT(red, 5);
}

TEST(TuEdit, FirstHintSetBecomesTheOneToRestore)
{
    // A freshly built TuIDEdit shows a hint, yet helpTextDef stays empty until SetHelpText is
    // called.
    TuIDEdit edit;
    // The constructor's hint is shown but is not the one the window restores.
    EXPECT_TRUE(edit.helpTextDef().isEmpty());

    edit.SetHelpText(QStringLiteral("请输入账号"));
    edit.SetHelpText(QString());
    // Only the first SetHelpText is remembered. Clearing the hint and setting another changes
    // helpText but not helpTextDef.
    edit.SetHelpText(QStringLiteral("另一个"));

    EXPECT_EQ(edit.helpText(), QStringLiteral("另一个"));
    EXPECT_EQ(edit.helpTextDef(), QStringLiteral("请输入账号"));
}

TEST(TuEdit, DefaultsOfTheAccountAndPasswordEdits)
{
    TuPWEdit password;
    EXPECT_EQ(password.helpText(), QStringLiteral("请输入密码"));
    EXPECT_EQ(password.helpTextColor(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(password.helpTextFont().pointSize(), 9);
    EXPECT_EQ(QFontInfo(password.helpTextFont()).family(), QStringLiteral("WenQuanYi Micro Hei"));
    QTest::keyClicks(&password, QStringLiteral("secret"));
    // Six typed characters display as six mask characters.
    EXPECT_EQ(password.displayText(), QStringLiteral("******"));
}

TEST(TuEdit, EnterInsertsNothingInEditsAndTheAccountBox)
{
    TuIDEdit edit;
    QSignalSpy returned(&edit, &QLineEdit::returnPressed);
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter);
    QTest::keyClicks(&edit, QStringLiteral("c"));
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
    // Neither Return nor Enter inserts anything, and returnPressed is never emitted.
    EXPECT_EQ(returned.size(), 0);

    TuCombobox combo;
    combo.setEditText(QString());
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("user"));
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    // Enter is sent to the combo itself. A count of 0 shows that the typed text was not added as
    // an item.
    QTest::keyClick(&combo, Qt::Key_Enter);
    EXPECT_EQ(combo.currentText(), QStringLiteral("user"));
    EXPECT_EQ(combo.count(), 0);
}

// Rows that hold dark text pixels.
std::pair<int, int> InkRows(const QImage &image)
{
    // Finds the first and last rows holding a pixel with a grey level below 100. Four columns on
    // each side are skipped, and each row stops at its first dark pixel. Both values stay -1 when
    // nothing is dark.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 4; x < image.width() - 4; ++x) {
            if (qGray(image.pixel(x, y)) < 100) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

TEST(TuEdit, TextSitsNearTheVerticalMiddle)
{
    for (int height : {22, 30, 44}) {
        SCOPED_TRACE(height);
        TuEdit edit;
        edit.setFrame(false);
        edit.setCtl3D(false);
        QPalette colours = edit.palette();
        colours.setColor(QPalette::Base, Qt::white);
        colours.setColor(QPalette::Text, Qt::black);
        edit.setPalette(colours);
        edit.resize(160, height);
        // HgHg has both tall letters and a descender, so the ink spans close to the font's full
        // height.
        edit.setText(QStringLiteral("HgHg"));
        const auto [first, last] = InkRows(Shot(edit));
        ASSERT_GE(first, 0);
        const double middle = (first + last) / 2.0;
        // The middle of the ink must lie within 4 pixels of half the edit's height, at each of the
        // three heights.
        EXPECT_NEAR(middle, height / 2.0, 4.0);
    }
}

} // namespace
