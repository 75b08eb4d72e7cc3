#pragma once

class QWidget;

namespace zel {

// The two looks of the launcher's dialogs, both to sit beside the skin.
enum class DialogLook {
    // Deep navy panels, gold frames and captions, a gold primary button: the game settings and
    // the game folder dialogs.
    Launcher,
    // Flat dark navy with gold lettering and framed groups: the account dialogs.
    Account,
};

void ApplyDialogStyle(QWidget *dialog, DialogLook look);

// Object names the launcher look gives a look of their own.
inline constexpr const char kPrimaryButton[] = "primary";

} // namespace zel
