#pragma once

#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>
#include <QTextBrowser>
#include <QUrl>

class QNetworkReply;

namespace zel {

// The news pane's view where no web engine exists: fetches a page over HTTP, shows its HTML as
// rich text with the images it names (fetched the same way), and hands a clicked link to the
// desktop's default browser. Scripts do not run.
class TextPageView : public QTextBrowser {
    Q_OBJECT
public:
    explicit TextPageView(QWidget *parent = nullptr);
    ~TextPageView() override;

    // Replaces the page; a load still under way is dropped.
    void load(const QUrl &url);
    QUrl url() const { return m_url; }
    // The page's <title>.
    QString title() const;

Q_SIGNALS:
    // The page arrived (or failed) and every image it names was fetched or given up.
    void loadFinished(bool ok);

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void onPage(QNetworkReply *reply);
    void onImage(QNetworkReply *reply, const QUrl &url);
    void finishIfDone();

    QNetworkAccessManager m_network;
    QUrl m_url;
    QString m_html;
    QPointer<QNetworkReply> m_page;
    QList<QPointer<QNetworkReply>> m_imageReplies;
    QHash<QUrl, QImage> m_images;
    QSet<QUrl> m_pendingImages;
    bool m_pageOk = false;
};

} // namespace zel
