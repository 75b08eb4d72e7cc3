/*
 * Shows each message as a modal QMessageBox over the window given to setParentWindow, or over no
 * window while that is null.
 */
#include "shell/app/MessagePresenter.h"

#include <QMessageBox>

namespace zel {

void WidgetMessagePresenter::inform(const QString &caption, const QString &text, bool errorIcon)
{
    QMessageBox box(errorIcon ? QMessageBox::Critical : QMessageBox::Information, caption, text, QMessageBox::Ok,
                    m_parent);
    box.exec();
}

bool WidgetMessagePresenter::ask(const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    // No is the default, so pressing Enter declines.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace zel
