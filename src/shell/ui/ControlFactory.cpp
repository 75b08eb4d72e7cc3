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
    return new Control(parent);
}

constexpr std::array kClasses = {
    ControlClass{"TuXnCombobox", &Make<TuXnCombobox>},
    ControlClass{"TuImageButton", &Make<TuImageButton>},
    ControlClass{"TuURLButton", &Make<TuURLButton>},
    ControlClass{"TuStartBtton", &Make<TuStartBtton>},
    ControlClass{"TuMinimizeButton", &Make<TuMinimizeButton>},
    ControlClass{"TuCloseButton", &Make<TuCloseButton>},
    ControlClass{"TuConfigButton", &Make<TuConfigButton>},
    ControlClass{"TuRegisterButton", &Make<TuRegisterButton>},
    ControlClass{"TuChangePassButton", &Make<TuChangePassButton>},
    ControlClass{"TuGetBackPassButton", &Make<TuGetBackPassButton>},
    ControlClass{"TuWebBrowser", &Make<TuWebBrowser>},
    ControlClass{"TuCurProgressBar", &Make<TuCurProgressBar>},
    ControlClass{"TuAllProgressBar", &Make<TuAllProgressBar>},
    ControlClass{"TuLable", &Make<TuLable>},
    ControlClass{"TuInfLable", &Make<TuInfLable>},
    ControlClass{"TuImage", &Make<TuImage>},
    ControlClass{"TuTreeView", &Make<TuTreeView>},
    ControlClass{"TuServerCombobox", &Make<TuServerCombobox>},
    ControlClass{"TuResolutionCombobox", &Make<TuResolutionCombobox>},
    ControlClass{"TuResolutionButton", &Make<TuResolutionButton>},
    ControlClass{"TuRepairButton", &Make<TuRepairButton>},
    ControlClass{"TuMemoryPwCheckBox", &Make<TuMemoryPwCheckBox>},
    ControlClass{"TuDwonDropButton", &Make<TuDwonDropButton>},
    ControlClass{"TuCombobox", &Make<TuCombobox>},
    ControlClass{"TuForm", &Make<TuForm>},
    ControlClass{"TuIDEdit", &Make<TuIDEdit>},
    ControlClass{"TuPWEdit", &Make<TuPWEdit>},
    ControlClass{"TuPhoneBtn", &Make<TuPhoneBtn>},
    ControlClass{"TuPhoneRepairButton", &Make<TuPhoneRepairButton>},
    ControlClass{"TuSwitch", &Make<TuSwitch>},
};

const ControlClass *Find(const QString &className)
{
    for (const ControlClass &entry : kClasses) {
        if (className == QLatin1StringView(entry.name))
            return &entry;
    }
    return nullptr;
}

} // namespace

std::span<const ControlClass> RegisteredControlClasses()
{
    return kClasses;
}

bool IsRegisteredControlClass(const QString &className)
{
    return Find(className) != nullptr;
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
    const ControlClass *entry = Find(className);
    if (!entry)
        throw UnknownControlClass(className, formName, componentName);
    QWidget *control = entry->create(parent);
    control->setObjectName(componentName);
    return control;
}

} // namespace zel
