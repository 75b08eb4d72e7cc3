/*
 * Frameless windows that can be moved by dragging their surface or their controls. A drag runs
 * begin, continue, end. beginWindowDrag first asks the window system to move the window; if that
 * works, it watches application-wide events to see when the move ends. Otherwise it records the
 * press and window positions, and continueWindowDrag moves the window by the mouse offset.
 * endWindowDrag resets the state and emits dragFinished. Labels and images reach their form
 * through formOf.
 */
#include "shell/ui/controls/TuForm.h"

#include "shell/ui/SkinValues.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

namespace zel {

TuCustomForm::TuCustomForm(QWidget *parent) : QWidget(parent)
{
    // Only a parentless form becomes its own frameless window; an embedded one stays a child
    // widget.
    if (!parent)
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

TuCustomForm::~TuCustomForm()
{
    if (m_drag == Drag::System)
        qApp->removeEventFilter(this);
}

SkinOutcome TuCustomForm::applySkinProperty(QWidget *form, const SkinProperty &property)
{
    if (property.is("Caption"))
        return ApplyValue(property.text(), [form](const QString &text) { form->setWindowTitle(text); });
    if (!property.is("Color"))
        return SkinOutcome::Unknown;
    return ApplyBackground(property, [form](const QColor &color) {
        SetPaletteColors(form, {QPalette::Window, QPalette::Button}, color);
        form->setAutoFillBackground(true);
    });
}

TuCustomForm *TuCustomForm::formOf(const QWidget *control)
{
    // Forms may sit inside a form; the outermost one owns the controls, as the skin's root.
    TuCustomForm *owner = nullptr;
    // The walk goes all the way to the top, so the outermost form wins; the result is nullptr when
    // no ancestor is a form.
    for (auto *w = const_cast<QWidget *>(control); w; w = w->parentWidget()) {
        if (auto *form = qobject_cast<TuCustomForm *>(w))
            owner = form;
    }
    return owner;
}

void TuCustomForm::beginWindowDrag(const QPointF &globalPos)
{
    // A second press during a drag is ignored.
    if (m_drag != Drag::None)
        return;
    QWidget *top = window();
    QWindow *handle = top->windowHandle();
    if (handle && handle->startSystemMove()) {
        // The window manager moves the window from here on; the next mouse event that reaches
        // us marks the end of the move.
        m_drag = Drag::System;
        qApp->installEventFilter(this);
        return;
    }
    m_drag = Drag::Manual;
    m_pressGlobal = globalPos.toPoint();
    m_windowStart = top->pos();
}

void TuCustomForm::continueWindowDrag(const QPointF &globalPos)
{
    if (m_drag != Drag::Manual)
        return;
    // The window moves by the offset from the press. A press at (100, 50) with the window at (300,
    // 200) and the mouse now at (110, 45) puts the window at (310, 195).
    window()->move(m_windowStart + (globalPos.toPoint() - m_pressGlobal));
}

void TuCustomForm::endWindowDrag()
{
    if (m_drag == Drag::None)
        return;
    if (m_drag == Drag::System)
        qApp->removeEventFilter(this);
    m_drag = Drag::None;
    Q_EMIT dragFinished();
}

bool TuCustomForm::eventFilter(QObject *watched, QEvent *event)
{
    if (m_drag == Drag::System) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::Enter:
        case QEvent::NonClientAreaMouseButtonRelease:
            // Any of these events from any object ends the system move; the filter never consumes
            // events itself.
            endWindowDrag();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TuCustomForm::mousePressEvent(QMouseEvent *event)
{
    if (m_dragFromSurface)
        beginWindowDrag(event->globalPosition());
    // Accepted so the press does not travel on to a parent widget.
    event->accept();
}

void TuCustomForm::mouseMoveEvent(QMouseEvent *event)
{
    continueWindowDrag(event->globalPosition());
    event->accept();
}

void TuCustomForm::mouseReleaseEvent(QMouseEvent *event)
{
    endWindowDrag();
    event->accept();
}

void TuCustomForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Emitted on every move, including each step of a manual drag.
    Q_EMIT windowPosChanged();
}

TuForm::TuForm(QWidget *parent) : TuCustomForm(parent) {}

} // namespace zel
