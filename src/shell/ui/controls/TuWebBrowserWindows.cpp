/*
 * Builds the browser on a TextPageView, the view the header selects for Windows. The view is
 * created on the first navigate, sized to the widget, and its loadFinished signal is forwarded. No
 * page object, dialog handling or new-window handling is set up here.
 */
#include "shell/ui/controls/TextPageView.h"
#include "shell/ui/controls/TuWebBrowser.h"

namespace zel {

TuWebBrowser::TuWebBrowser(QWidget *parent) : QWidget(parent) {}

TuWebBrowser::~TuWebBrowser() = default;

void TuWebBrowser::navigate(const QUrl &url)
{
    if (!m_view) {
        m_view = new TextPageView(this);
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
        // Initial geometry, since resizeEvent tracks only later changes.
        m_view->setGeometry(rect());
        connect(m_view, &TextPageView::loadFinished, this, &TuWebBrowser::loadFinished);
        m_view->show();
    }
    m_view->load(url);
}

// Pages run no scripts here, so there is nothing to keep quiet.
void TuWebBrowser::setSilent(bool on)
{
    m_silent = on;
}

void TuWebBrowser::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(rect());
}

} // namespace zel
