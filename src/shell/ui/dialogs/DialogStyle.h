#pragma once

class QWidget;

namespace zel {

// The launcher's dialogs wear the skin's colours: deep navy panels, gold frames and captions.
void ApplyDialogStyle(QWidget *dialog);

// Object names the style gives a look of their own.
inline constexpr const char kPrimaryButton[] = "primary";

} // namespace zel
