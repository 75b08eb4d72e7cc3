/*
 * Implements the skin-driven combo boxes. A shared reader applies Text, Color, Items.Strings and
 * ItemIndex, and DropButtonCombobox adds a drop-button picture and the 3-D switch, passing
 * everything else to the shared reader. With the 3-D look off, DropButtonCombobox paints over the
 * standard drawing. TuCombobox makes the box editable and swallows Enter, both in its line edit
 * and on itself.
 */
#include "shell/ui/controls/TuCombobox.h"

#include "shell/ui/SkinValues.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace zel {

namespace {

bool IsEnter(const QEvent *event)
{
    // Only key presses and releases count; any other event is not Enter.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

SkinOutcome ApplyComboBoxProperty(QComboBox *combo, const SkinProperty &property)
{
    if (property.is("Text")) {
        return ApplyValue(property.text(), [combo](const QString &text) {
            // An editable box shows the text in its line edit; a list-only one shows it as a
            // placeholder while nothing is selected.
            if (combo->isEditable())
                combo->setEditText(text);
            else
                combo->setPlaceholderText(text);
        });
    }
    if (property.is("Color")) {
        // A list-only combo box is drawn as a button.
        return ApplyBackground(property, [combo](const QColor &color) {
            SetPaletteColors(combo, {QPalette::Base, QPalette::Window, QPalette::Button}, color);
        });
    }
    if (property.is("Items.Strings")) {
        if (property.value().type != FormValue::Type::List)
            return SkinOutcome::BadValue;
        // Items are appended to any already present; list entries that are not strings are
        // skipped.
        for (const FormValue &item : property.value().list) {
            if (const auto text = FormText(item))
                combo->addItem(*text);
        }
        return SkinOutcome::Applied;
    }
    if (property.is("ItemIndex")) {
        return ApplyValue(property.number(), [combo](qint64 index) {
            // The index is checked against the current item count, so it can select only items
            // added before it; an index out of range clears the selection.
            combo->setCurrentIndex(index >= 0 && index < combo->count() ? int(index) : -1);
        });
    }
    return SkinOutcome::Unknown;
}

} // namespace

TuServerCombobox::TuServerCombobox(QWidget *parent) : QComboBox(parent) {}

SkinOutcome TuServerCombobox::applySkinProperty(TuServerCombobox *combo, const SkinProperty &property)
{
    return ApplyComboBoxProperty(combo, property);
}

DropButtonCombobox::DropButtonCombobox(QWidget *parent)
    : QComboBox(parent), m_buttonPicture(QStringLiteral(":/zel/DROPCMD.bmp"))
{}

SkinOutcome DropButtonCombobox::applySkinProperty(DropButtonCombobox *combo, const SkinProperty &property)
{
    // A picture property that is not binary gives BadValue; one that holds no picture sets a null
    // image, which paintEvent skips.
    if (property.is("ButtonPicture.Data")) {
        return ApplyValue(property.picture(),
                          [combo](const QImage &picture) { combo->setButtonPicture(picture); });
    }
    if (property.is("Ctl3D"))
        return ApplyValue(property.flag(), [combo](bool on) { combo->setCtl3D(on); });
    return ApplyComboBoxProperty(combo, property);
}

void DropButtonCombobox::setButtonPicture(const QImage &picture)
{
    m_buttonPicture = picture;
    update();
}

void DropButtonCombobox::setCtl3D(bool on)
{
    m_ctl3D = on;
    update();
}

QRect DropButtonCombobox::buttonPictureRect() const
{
    // Example: a 100 by 22 box gives corners (82, 1) and (98, 20), a 17 by 20 area.
    const QRect client = rect();
    // From (right - 18, top + 1) to (right - 1, bottom - 1), right and bottom exclusive.
    return QRect(QPoint(client.width() - 18, 1), QPoint(client.width() - 2, client.height() - 2));
}

void DropButtonCombobox::paintEvent(QPaintEvent *event)
{
    // The standard drawing comes first, so the outline and picture land on top of it.
    QComboBox::paintEvent(event);
    if (m_ctl3D)
        return;
    QPainter painter(this);
    // Pen width 0 draws a cosmetic one-pixel line; the rect is shrunk by one so the right and
    // bottom edges stay inside the widget.
    painter.setPen(QPen(QColor(0x7F, 0x9D, 0xB9), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_buttonPicture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is scaled into the rect, with smoothing.
        painter.drawImage(buttonPictureRect(), m_buttonPicture);
    }
}

TuCombobox::TuCombobox(QWidget *parent) : DropButtonCombobox(parent)
{
    setEditable(true);
    // NoInsert keeps typed text from becoming an item.
    setInsertPolicy(QComboBox::NoInsert);
    // While the line edit has focus, Enter goes to it rather than to the combo box, hence the
    // filter.
    lineEdit()->installEventFilter(this);
    setEditText(QStringLiteral(" 用户名/邮箱/手机号"));
    QPalette colours = palette();
    colours.setColor(QPalette::Text, QColor(0xD0, 0xCC, 0xC2));
    colours.setColor(QPalette::WindowText, QColor(0xD0, 0xCC, 0xC2));
    setPalette(colours);
}

bool TuCombobox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && IsEnter(event)) {
        // Returning true stops the line edit from seeing Enter.
        event->accept();
        return true;
    }
    return DropButtonCombobox::eventFilter(watched, event);
}

void TuCombobox::keyPressEvent(QKeyEvent *event)
{
    // Enter that arrives at the combo box itself is swallowed too.
    if (IsEnter(event)) {
        event->accept();
        return;
    }
    DropButtonCombobox::keyPressEvent(event);
}

} // namespace zel
