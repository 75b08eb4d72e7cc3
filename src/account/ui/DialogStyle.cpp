/*
 * Sets one Qt style sheet on an account dialog, covering the dialog itself, group boxes, labels,
 * line edits, buttons and list widgets.
 */
#include "account/ui/DialogStyle.h"

#include <QWidget>

namespace zel {

void ApplyAccountDialogStyle(QWidget *dialog)
{
    // The sheet replaces any the dialog had and applies to its child widgets; the state rules
    // (:focus, :hover, :disabled, ::item:selected) override the base colours only in those states.
    dialog->setStyleSheet(QStringLiteral(
        "QDialog { background: #141b2d; }"
        "QGroupBox { color: #d8b45c; border: 1px solid #6b5a2e; border-radius: 4px; margin-top: 14px; padding: 10px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }"
        "QLabel { color: #e8d9a8; }"
        "QLineEdit { background: #0c1120; color: #f3ead0; border: 1px solid #4a4230; border-radius: 3px; padding: 3px; }"
        "QLineEdit:focus { border-color: #d8b45c; }"
        "QPushButton { background: #2a2416; color: #f0d68a; border: 1px solid #a8873a; border-radius: 3px; padding: 4px 14px; }"
        "QPushButton:hover { background: #3a3220; }"
        "QPushButton:disabled { color: #7d7460; border-color: #4a4230; }"
        "QListWidget { background: #0c1120; color: #f3ead0; border: 1px solid #4a4230; }"
        "QListWidget::item:selected { background: #6b5a2e; color: #fff6d8; }"));
}

} // namespace zel
