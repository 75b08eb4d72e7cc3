/*
 * Tests what a click on each launcher button class does once it is built by CreateControl. The
 * click reaches the RecordingApplication held by the nearest enclosing TuForm. Other cases cover
 * the OnClick hook that runs first, what happens when the form has no application, and how the
 * button is disabled and re-enabled around an action that throws ZelError. The last case has an
 * action that destroys the button's own form. Every case builds its own application and form, so
 * recorded calls never carry over between classes.
 */
#include "UiTestSupport.h"

#include "core/ZelError.h"
#include "shell/ui/ControlFactory.h"
#include "shell/ui/controls/TuForm.h"
#include "shell/ui/controls/TuImageButton.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace zel;
using zel::test::RecordingApplication;

namespace {

// Builds a control by its skin class name under parent, using the class name as the component name
// and "MainForm" as the form name. The fixed non-empty geometry gives QTest::mouseClick, which
// clicks the widget's centre, a point inside the button.
QWidget *MakeButton(const char *className, QWidget *parent)
{
    QWidget *button = CreateControl(QString::fromLatin1(className), parent, QStringLiteral("MainForm"),
                                    QString::fromLatin1(className));
    button->setGeometry(10, 10, 60, 24);
    return button;
}

// One button class and the single string the RecordingApplication is expected to record when it is
// clicked.
struct ActionCase {
    const char *className;
    const char *call; // what the controller hears; empty for none
};

// Expected recorded call per class. The URL in the TuURLButton entry must match the URL the first
// test sets with setURL. TuImageButton and TuDwonDropButton record nothing.
const ActionCase kActions[] = {
    {"TuImageButton", ""},
    {"TuURLButton", "OpenURL http://home.example/"},
    {"TuStartBtton", "StartGame"},
    {"TuCloseButton", "CloseLauncher"},
    {"TuConfigButton", "ShowGameSetting"},
    {"TuRegisterButton", "ShowRegister"},
    {"TuChangePassButton", "ShowChangePassword"},
    {"TuGetBackPassButton", "ShowGetBackPassword"},
    {"TuRepairButton", "RepairClient"},
    {"TuPhoneRepairButton", "ShowPhoneRegister"},
    {"TuResolutionButton", "ToggleResolutionList"},
    {"TuDwonDropButton", ""},
};

// A fresh application and form per class, so app.calls holds only the calls from that class's
// click.
TEST(ButtonActions, EachButtonReachesTheControllerOfItsForm)
{
    for (const ActionCase &c : kActions) {
        SCOPED_TRACE(c.className);
        RecordingApplication app;
        TuForm form;
        form.setApplication(&app);
        // Buttons may sit inside panels; the form above them holds the controller.
        auto *panel = new QWidget(&form);
        panel->setGeometry(0, 0, 200, 100);
        // Every class in the table must cast to TuImageButton; if it does not, ASSERT_TRUE ends
        // the whole test.
        auto *button = qobject_cast<TuImageButton *>(MakeButton(c.className, panel));
        ASSERT_TRUE(button);
        // Only the URL button gets a URL, because its expected call in kActions includes that
        // address.
        if (auto *url = qobject_cast<TuURLButton *>(button))
            url->setURL(QStringLiteral("http://home.example/"));
        form.show();

        QTest::mouseClick(button, Qt::LeftButton);

        // *c.call is the first character, so an empty string in the table means no call at all.
        const QStringList expected = *c.call ? QStringList{QString::fromLatin1(c.call)} : QStringList{};
        EXPECT_EQ(app.calls, expected);
        // After an action that returns normally, the button is enabled again.
        EXPECT_TRUE(button->isEnabled());
    }
}

// The hook set with setOnClick must be recorded before the StartGame call the button makes itself.
TEST(ButtonActions, AttachedOnClickRunsBeforeTheAction)
{
    RecordingApplication app;
    TuForm form;
    form.setApplication(&app);
    auto *start = qobject_cast<TuStartBtton *>(MakeButton("TuStartBtton", &form));
    start->setOnClick([&] { app.calls << QStringLiteral("SaveGameIni"); });

    start->click();

    EXPECT_EQ(app.calls, (QStringList{QStringLiteral("SaveGameIni"), QStringLiteral("StartGame")}));
}

// Without setApplication, only TuCloseButton has a visible effect, hiding its form. No class in
// kActions minimises the form or leaves itself disabled.
TEST(ButtonActions, WithoutControllerCloseClosesItsFormAndTheOthersDoNothing)
{
    for (const ActionCase &c : kActions) {
        SCOPED_TRACE(c.className);
        TuForm form;
        auto *button = qobject_cast<TuImageButton *>(MakeButton(c.className, &form));
        form.show();
        ASSERT_TRUE(form.isVisible());

        button->click();

        const bool isClose = QLatin1StringView(c.className) == QLatin1StringView("TuCloseButton");
        EXPECT_EQ(form.isVisible(), !isClose);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_FALSE(form.windowState() & Qt::WindowMinimized);
    }
}

// TuMinimizeButton is not in kActions because it acts on the form even without an application.
TEST(ButtonActions, MinimiseWorksWithoutController)
{
    TuForm form;
    auto *button = qobject_cast<TuImageButton *>(MakeButton("TuMinimizeButton", &form));
    form.show();

    button->click();

    EXPECT_TRUE(form.windowState() & Qt::WindowMinimized);
}

// The onCall hook runs inside the application call. It records whether the button is enabled at
// that moment and then throws. The test expects one call, the button disabled during the call and
// enabled afterwards, and one actionFailed signal whose first argument is the error message.
TEST(ButtonActions, StartAndUrlButtonsAreDisabledDuringTheActionAndEnabledAfterAnError)
{
    for (const char *className : {"TuStartBtton", "TuURLButton"}) {
        SCOPED_TRACE(className);
        RecordingApplication app;
        TuForm form;
        form.setApplication(&app);
        auto *button = qobject_cast<TuImageButton *>(MakeButton(className, &form));
        form.show();
        QSignalSpy failed(button, &TuImageButton::actionFailed);
        bool enabledDuringCall = true;
        app.onCall = [&](const QString &) {
            enabledDuringCall = button->isEnabled();
            throw ZelError(QStringLiteral("gate unreachable"));
        };

        QTest::mouseClick(button, Qt::LeftButton);

        EXPECT_EQ(app.calls.size(), 1);
        EXPECT_FALSE(enabledDuringCall);
        EXPECT_TRUE(button->isEnabled());
        ASSERT_EQ(failed.size(), 1);
        EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("gate unreachable"));
    }
}

// The form is on the heap with no owner, so the action can delete it and, with it, the button
// still handling its click. The test only requires the click to return and the call to have been
// recorded once.
TEST(ButtonActions, ButtonMayBeDestroyedByItsOwnAction)
{
    RecordingApplication app;
    auto *form = new TuForm;
    form->setApplication(&app);
    auto *start = MakeButton("TuStartBtton", form);
    app.onCall = [&](const QString &) { delete form; };

    qobject_cast<TuImageButton *>(start)->click();

    EXPECT_EQ(app.calls, QStringList{QStringLiteral("StartGame")});
}

} // namespace
