#include "shell/ui/controls/TuLable.h"

#include "shell/ui/controls/TuForm.h"

#include <QMouseEvent>

namespace zel {

TuLable::TuLable(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(false);
}

void TuLable::mousePressEvent(QMouseEvent *event)
{
    if (TuCustomForm *form = TuCustomForm::formOf(this))
        form->beginWindowDrag(event->globalPosition());
    event->accept();
}

void TuLable::mouseMoveEvent(QMouseEvent *event)
{
    if (TuCustomForm *form = TuCustomForm::formOf(this))
        form->continueWindowDrag(event->globalPosition());
    event->accept();
}

void TuLable::mouseReleaseEvent(QMouseEvent *event)
{
    if (TuCustomForm *form = TuCustomForm::formOf(this))
        form->endWindowDrag();
    event->accept();
}

} // namespace zel
