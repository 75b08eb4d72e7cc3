#pragma once

#include <QString>

namespace zel {

// What the skin's buttons ask of the launcher. The controller implements it; a form hands it
// to its buttons (TuCustomForm::setApplication), so controls work without one, as in a skin
// editor. Operations are in slot order.
class IuApplication {
public:
    virtual ~IuApplication() = default;

    virtual void StartGame() = 0;
    virtual void CloseLauncher() = 0;
    virtual void ShowRegister() = 0;
    virtual void ShowChangePassword() = 0;
    virtual void ShowGetBackPassword() = 0;
    virtual void OpenURL(const QString &url) = 0;
    virtual void ShowGameSetting() = 0;
    virtual void RepairClient() = 0;
    virtual void ToggleResolutionList() = 0;
    virtual void ShowPhoneRegister() = 0;
};

} // namespace zel
