/*
 * Keeps the control classes a skin may name in one constant table, each entry pairing the class's
 * skin name with a creator and a property applier generated from templates for that class.
 * FindControlClass searches the table in order with an exact, case-sensitive name match.
 * CreateControl uses it to make a named child widget or throw UnknownControlClass.
 * PropertyOfOtherClasses gives the outcome for a property that some classes handle, when the
 * control's own class has not taken it.
 */
#include "shell/ui/ControlFactory.h"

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

#include <array>

namespace zel {

namespace {

template <class Control> QWidget *Make(QWidget *parent)
{
    // The control is created as a child of parent, so Qt's parent–child ownership deletes it with
    // the parent.
    return new Control(parent);
}

template <class Control> SkinOutcome Apply(QWidget *control, const SkinProperty &property)
{
    // The static_cast assumes control was made by the same entry's create; pairing another entry's
    // apply with it is undefined.
    return Control::applySkinProperty(static_cast<Control *>(control), property);
}

template <class Control> constexpr ControlClass Entry(const char *name)
{
    return {name, &Make<Control>, &Apply<Control>};
}

// Table order is the order RegisteredControlClasses returns; a name listed twice would always
// resolve to its first entry.
constexpr std::array kClasses = {
    Entry<TuXnCombobox>("TuXnCombobox"),
    Entry<TuImageButton>("TuImageButton"),
    Entry<TuURLButton>("TuURLButton"),
    Entry<TuStartBtton>("TuStartBtton"),
    Entry<TuMinimizeButton>("TuMinimizeButton"),
    Entry<TuCloseButton>("TuCloseButton"),
    Entry<TuConfigButton>("TuConfigButton"),
    Entry<TuRegisterButton>("TuRegisterButton"),
    Entry<TuChangePassButton>("TuChangePassButton"),
    Entry<TuGetBackPassButton>("TuGetBackPassButton"),
    Entry<TuWebBrowser>("TuWebBrowser"),
    Entry<TuCurProgressBar>("TuCurProgressBar"),
    Entry<TuAllProgressBar>("TuAllProgressBar"),
    Entry<TuLable>("TuLable"),
    Entry<TuInfLable>("TuInfLable"),
    Entry<TuImage>("TuImage"),
    Entry<TuTreeView>("TuTreeView"),
    Entry<TuServerCombobox>("TuServerCombobox"),
    Entry<TuResolutionCombobox>("TuResolutionCombobox"),
    Entry<TuResolutionButton>("TuResolutionButton"),
    Entry<TuRepairButton>("TuRepairButton"),
    Entry<TuMemoryPwCheckBox>("TuMemoryPwCheckBox"),
    Entry<TuDwonDropButton>("TuDwonDropButton"),
    Entry<TuCombobox>("TuCombobox"),
    Entry<TuForm>("TuForm"),
    Entry<TuIDEdit>("TuIDEdit"),
    Entry<TuPWEdit>("TuPWEdit"),
    Entry<TuPhoneBtn>("TuPhoneBtn"),
    Entry<TuPhoneRepairButton>("TuPhoneRepairButton"),
    Entry<TuSwitch>("TuSwitch"),
};

} // namespace

std::span<const ControlClass> RegisteredControlClasses()
{
    return kClasses;
}

const ControlClass *FindControlClass(const QString &className)
{
    for (const ControlClass &entry : kClasses) {
        // The match is exact and case-sensitive, unlike the case-insensitive component lookup in
        // SkinBuildResult::control.
        if (className == QLatin1StringView(entry.name))
            return &entry;
    }
    return nullptr;
}

SkinOutcome PropertyOfOtherClasses(const SkinProperty &property)
{
    // Any readable flag counts as applied without effect; an unreadable value is BadValue.
    if (property.is("Ctl3D"))
        return property.flag() ? SkinOutcome::Applied : SkinOutcome::BadValue;
    if (property.is("BorderStyle"))
        return property.ident() ? SkinOutcome::Applied : SkinOutcome::BadValue;
    if (property.is("Color")) {
        const auto color = property.color();
        if (!color)
            return SkinOutcome::BadValue;
        // An invalid colour (the skin's none) is accepted as drawing nothing; a real colour is
        // Unknown, so the builder reports it as skipped.
        return color->isValid() ? SkinOutcome::Unknown : SkinOutcome::Applied;
    }
    if (property.is("Caption") || property.is("Text"))
        return property.text() ? SkinOutcome::Unknown : SkinOutcome::BadValue;
    for (const char *name : {"Transparent", "Stretch", "Center", "Proportional", "WordWrap", "checked"}) {
        if (property.is(name))
            return property.flag() ? SkinOutcome::Unknown : SkinOutcome::BadValue;
    }
    // Any property not listed above is Unknown.
    return SkinOutcome::Unknown;
}

UnknownControlClass::UnknownControlClass(const QString &className, const QString &formName,
                                         const QString &componentName)
    : ZelError(
        QStringLiteral("Class %1 not found (form %2, component %3)").arg(className, formName, componentName)),
      m_className(className)
{}

QWidget *CreateControl(const QString &className, QWidget *parent, const QString &formName,
                       const QString &componentName)
{
    const ControlClass *entry = FindControlClass(className);
    if (!entry)
        throw UnknownControlClass(className, formName, componentName);
    QWidget *control = entry->create(parent);
    // The component name becomes the object name, which later lookups by component name depend on.
    control->setObjectName(componentName);
    return control;
}

} // namespace zel
