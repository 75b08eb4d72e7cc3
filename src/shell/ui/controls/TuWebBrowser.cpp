/*
 * Browser widget that creates its web view lazily on the first navigate and keeps it sized to fill
 * the widget. The view owns a BrowserPage, which checks the browser's silent flag before showing
 * script dialogs and drops console output. New-window requests become the newWindowRefused signal,
 * and the view's loadFinished is forwarded as the widget's own signal.
 */
#include "shell/ui/controls/TuWebBrowser.h"

#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace zel {

namespace {

class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(TuWebBrowser *browser, QObject *parent) : QWebEnginePage(parent), m_browser(browser) {}

protected:
    void javaScriptAlert(const QUrl &origin, const QString &message) override
    {
        // A silent browser swallows alerts; confirm and prompt below answer false, as a cancelled
        // dialog would.
        if (!m_browser->isSilent())
            QWebEnginePage::javaScriptAlert(origin, message);
    }

    bool javaScriptConfirm(const QUrl &origin, const QString &message) override
    {
        return m_browser->isSilent() ? false : QWebEnginePage::javaScriptConfirm(origin, message);
    }

    bool javaScriptPrompt(const QUrl &origin, const QString &message, const QString &defaultValue,
                          QString *result) override
    {
        return m_browser->isSilent()
                   ? false
                   : QWebEnginePage::javaScriptPrompt(origin, message, defaultValue, result);
    }

    // The empty override keeps page console messages out of the application's log.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                  const QString &) override
    {}

private:
    TuWebBrowser *m_browser;
};

} // namespace

TuWebBrowser::TuWebBrowser(QWidget *parent) : QWidget(parent) {}

TuWebBrowser::~TuWebBrowser() = default;

void TuWebBrowser::navigate(const QUrl &url)
{
    if (!m_view) {
        // The view and page are built once; later calls only load the new URL.
        m_view = new QWebEngineView(this);
        // Parented to the view, the page is deleted along with it.
        auto *page = new BrowserPage(this, m_view);
        // A request nobody opens is dropped: no pop-up ever appears.
        connect(page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
            Q_EMIT newWindowRefused(request.requestedUrl());
        });
        m_view->setPage(page);
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
        // Geometry is set here because resizeEvent covers only later size changes.
        m_view->setGeometry(rect());
        connect(m_view, &QWebEngineView::loadFinished, this, &TuWebBrowser::loadFinished);
        m_view->show();
    }
    m_view->load(url);
}

void TuWebBrowser::setSilent(bool on)
{
    // The page reads the flag at each dialog, so a change applies to the next dialog without a
    // reload.
    m_silent = on;
}

void TuWebBrowser::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(rect());
}

} // namespace zel
