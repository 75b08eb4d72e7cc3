/*
 * Applies one of two Qt style sheets to a dialog, and through the cascade to all of its child
 * widgets. The launcher sheet styles widgets by type. It also gives a look of their own to widgets
 * whose object name is caption, error, bevel, primary or ornament, so a widget gets those looks
 * only when its objectName is set to match. The account sheet styles by type alone. Each call
 * replaces whatever sheet the widget had before.
 */
#include "core/ui/DialogStyle.h"

#include <QWidget>

namespace zel {

namespace {

// Navy gradient background and gold borders. Hover, focus, checked, pressed and disabled states
// each get their own colours, so a control's state shows at a glance.
QString launcherSheet()
{
    return QStringLiteral(R"(
QDialog {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #16213a, stop:1 #0b1222);
    border: 1px solid #8c6d35;
}
QLabel, QCheckBox { color: #e6d3a3; font-size: 13px; }
QLabel#caption { color: #f0cf7f; font-size: 15px; font-weight: bold; }
QLabel#error { color: #ff9b7a; }
QLabel:disabled, QCheckBox:disabled { color: #9d8a62; }
QCheckBox::indicator {
    width: 13px; height: 13px; border: 1px solid #b38d48; border-radius: 2px; background: #0a1120;
}
QCheckBox::indicator:hover { border-color: #f0cf7f; }
QCheckBox::indicator:checked {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f3d68e, stop:1 #c0913f);
}
QCheckBox::indicator:checked:disabled { background: #7d6638; border-color: #6f5a33; }
QComboBox {
    color: #e6d3a3; background: #0a1120; border: 1px solid #8c6d35; border-radius: 2px;
    padding: 3px 8px; min-height: 18px; font-size: 13px;
}
QComboBox:hover, QComboBox:focus { border-color: #f0cf7f; }
QComboBox::drop-down { border-left: 1px solid #8c6d35; width: 18px; }
QComboBox::down-arrow { image: url(:/zel/dialog-arrow.png); width: 9px; height: 5px; }
QComboBox QAbstractItemView {
    color: #e6d3a3; background: #0f1829; border: 1px solid #8c6d35;
    selection-color: #1c1206; selection-background-color: #d9b261;
}
QSpinBox, QLineEdit {
    color: #e6d3a3; background: #0a1120; border: 1px solid #8c6d35; border-radius: 2px;
    padding: 3px 6px; min-height: 18px; font-size: 13px;
    selection-color: #1c1206; selection-background-color: #d9b261;
}
QSpinBox:hover, QSpinBox:focus, QLineEdit:hover, QLineEdit:focus { border-color: #f0cf7f; }
QSpinBox:disabled, QLineEdit:disabled { color: #6f6247; background: #0e1526; border-color: #4f4026; }
QGroupBox {
    color: #f0cf7f; font-size: 13px; border: 1px solid #5c4a29; border-radius: 3px; margin-top: 9px;
}
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }
QFrame#bevel { color: #5c4a29; background: #5c4a29; max-height: 1px; border: none; }
QPushButton {
    color: #f0cf7f; background: #131d33; border: 1px solid #8c6d35; border-radius: 3px;
    padding: 5px 18px; font-size: 13px; font-weight: bold;
}
QPushButton:hover { border-color: #f0cf7f; color: #ffe3a0; }
QPushButton:pressed { background: #0a1120; }
QPushButton#primary {
    color: #2a1a08;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6dc95, stop:0.5 #dcb262, stop:1 #b07f33);
    border: 1px solid #f6dc95;
}
QPushButton#primary:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fde8aa, stop:0.5 #e8c072, stop:1 #bf8d3c);
}
QPushButton#primary:pressed { background: #b8873a; }
QToolButton#ornament { border: none; color: #b38d48; font-size: 11px; background: transparent; }
)");
}

// A plainer sheet built from concatenated literals: a flat background, framed group boxes, and
// list widget colours that the launcher sheet does not set.
QString accountSheet()
{
    return QStringLiteral("QDialog { background: #141b2d; }"
                          "QGroupBox { color: #d8b45c; border: 1px solid #6b5a2e; border-radius: 4px; "
                          "margin-top: 14px; padding: 10px; }"
                          "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }"
                          "QLabel { color: #e8d9a8; }"
                          "QLineEdit { background: #0c1120; color: #f3ead0; border: 1px solid #4a4230; "
                          "border-radius: 3px; padding: 3px; }"
                          "QLineEdit:focus { border-color: #d8b45c; }"
                          "QPushButton { background: #2a2416; color: #f0d68a; border: 1px solid #a8873a; "
                          "border-radius: 3px; padding: 4px 14px; }"
                          "QPushButton:hover { background: #3a3220; }"
                          "QPushButton:disabled { color: #7d7460; border-color: #4a4230; }"
                          "QListWidget { background: #0c1120; color: #f3ead0; border: 1px solid #4a4230; }"
                          "QListWidget::item:selected { background: #6b5a2e; color: #fff6d8; }");
}

} // namespace

// The QDialog rules in either sheet match only when the widget is a QDialog or a subclass of it;
// any other widget receives just the rules for its children.
void ApplyDialogStyle(QWidget *dialog, DialogLook look)
{
    // The switch has no default, so a value not listed leaves the widget's style unchanged.
    switch (look) {
    case DialogLook::Launcher:
        // Makes Qt paint the sheet's background and border on the widget itself. Only the launcher
        // look sets this attribute; the account look leaves it as it was.
        dialog->setAttribute(Qt::WA_StyledBackground, true);
        dialog->setStyleSheet(launcherSheet());
        return;
    case DialogLook::Account:
        dialog->setStyleSheet(accountSheet());
        return;
    }
}

} // namespace zel
