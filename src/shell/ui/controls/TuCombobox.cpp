#include "shell/ui/controls/TuCombobox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace zel {

namespace {

bool IsEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TuServerCombobox::TuServerCombobox(QWidget *parent) : QComboBox(parent) {}

DropButtonCombobox::DropButtonCombobox(QWidget *parent)
    : QComboBox(parent), m_buttonPicture(QStringLiteral(":/zel/DROPCMD.bmp"))
{}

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
    const QRect client = rect();
    // From (right - 18, top + 1) to (right - 1, bottom - 1), right and bottom exclusive.
    return QRect(QPoint(client.width() - 18, 1), QPoint(client.width() - 2, client.height() - 2));
}

void DropButtonCombobox::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    if (m_ctl3D)
        return;
    QPainter painter(this);
    painter.setPen(QPen(QColor(0x7F, 0x9D, 0xB9), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_buttonPicture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(buttonPictureRect(), m_buttonPicture);
    }
}

TuCombobox::TuCombobox(QWidget *parent) : DropButtonCombobox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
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
        event->accept();
        return true;
    }
    return DropButtonCombobox::eventFilter(watched, event);
}

void TuCombobox::keyPressEvent(QKeyEvent *event)
{
    if (IsEnter(event)) {
        event->accept();
        return;
    }
    DropButtonCombobox::keyPressEvent(event);
}

} // namespace zel
