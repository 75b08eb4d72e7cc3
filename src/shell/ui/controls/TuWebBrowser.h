#pragma once

#include <QUrl>
#include <QWidget>

#ifdef Q_OS_WIN
namespace zel {
class TextPageView;
using BrowserView = TextPageView;
} // namespace zel
#else
class QWebEngineView;
namespace zel {
using BrowserView = QWebEngineView;
} // namespace zel
#endif

namespace zel {

class SkinProperty;
enum class SkinOutcome;

// Embedded browser (the news pane). The view starts with the first navigation, so a skin with a
// browser costs nothing until a page is shown. Pages cannot open windows; a silent browser shows
// no script dialogs. On Windows the view is a text browser (see TextPageView): it shows the
// page's HTML and images without scripts, and opens a clicked link in the default browser.
class TuWebBrowser : public QWidget {
    Q_OBJECT
public:
    explicit TuWebBrowser(QWidget *parent = nullptr);
    ~TuWebBrowser() override;

    // Takes OpenUrl; Unknown for any other property.
    static SkinOutcome applySkinProperty(TuWebBrowser *browser, const SkinProperty &property);

    void navigate(const QUrl &url);
    // The engine's view; nullptr before the first navigation.
    BrowserView *view() const { return m_view; }

    void setSilent(bool on);
    bool isSilent() const { return m_silent; }

    // Kept for skins that set it; nothing reads it.
    void setOpenUrl(const QString &url) { m_openUrl = url; }
    QString OpenUrl() const { return m_openUrl; }

Q_SIGNALS:
    // A page asked for a new window; it was refused.
    void newWindowRefused(const QUrl &url);
    void loadFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    BrowserView *m_view = nullptr;
    QString m_openUrl;
    bool m_silent = true;
};

} // namespace zel
