/*
 * Fetches one HTML page with its own network manager, decodes it by its declared charset and shows
 * it as rich text, then fetches the images the laid-out document names. load resets state and
 * starts the request, and onPage sets the HTML and starts the image requests. Each onImage stores
 * one result; after the last one the HTML is set again, so loadResource can hand the images over.
 * finishIfDone emits loadFinished once nothing is pending, and replies from a replaced load are
 * ignored.
 */
#include "shell/ui/controls/TextPageView.h"

#include "platform/AnsiCodec.h"

#include <QDesktopServices>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

namespace zel {

namespace {

// The charset a page names in its Content-Type header or, failing that, in a <meta> tag.
QByteArray charsetOf(const QByteArray &contentType, const QByteArray &html)
{
    // Example: a header of text/html; charset=GBK yields "gbk". With no match there, the first
    // 2048 bytes of the page are searched, read as Latin-1.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    auto match = charset.match(QString::fromLatin1(contentType));
    if (!match.hasMatch())
        match = charset.match(QString::fromLatin1(html.left(2048)));
    return match.hasMatch() ? match.captured(1).toLatin1().toLower() : QByteArray();
}

// Chinese pages often come in GBK, which Qt cannot decode without ICU; the system's code page 936
// can.
QString decodePage(const QByteArray &contentType, const QByteArray &html)
{
    const QByteArray name = charsetOf(contentType, html);
    if (name == "gbk" || name == "gb2312" || name == "gb18030" || name == "cp936")
        return AnsiCodec::toUnicode(html);
    // An empty name means UTF-8, and a name the decoder does not know also falls back to UTF-8.
    QStringDecoder decoder(name.isEmpty() ? QByteArray("utf-8") : name);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(html);
}

} // namespace

TextPageView::TextPageView(QWidget *parent) : QTextBrowser(parent)
{
    // Links are not followed in place. A clicked one is resolved against the page URL; only http
    // and https targets go to the desktop browser, and the rest are ignored.
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        const QUrl target = m_url.resolved(link);
        if (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https"))
            QDesktopServices::openUrl(target);
    });
}

TextPageView::~TextPageView()
{
    // QPointer turns replies that are already deleted into null, so only live requests are
    // aborted.
    if (m_page)
        m_page->abort();
    for (const auto &reply : std::as_const(m_imageReplies))
        if (reply)
            reply->abort();
}

QString TextPageView::title() const
{
    return document()->metaInformation(QTextDocument::DocumentTitle);
}

void TextPageView::load(const QUrl &url)
{
    if (m_page)
        m_page->abort();
    for (const auto &reply : std::as_const(m_imageReplies))
        if (reply)
            reply->abort();
    m_imageReplies.clear();
    m_pendingImages.clear();
    m_images.clear();
    m_html.clear();
    m_pageOk = false;
    m_url = url;
    QNetworkReply *reply = m_network.get(QNetworkRequest(url));
    // Replies from an earlier load may still finish; onPage compares against m_page to drop them.
    m_page = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onPage(reply); });
}

void TextPageView::onPage(QNetworkReply *reply)
{
    reply->deleteLater();
    // A reply from a replaced load is scheduled for deletion and otherwise ignored.
    if (reply != m_page)
        return;
    m_page.clear();
    if (reply->error() != QNetworkReply::NoError) {
        // On failure the view is emptied and no images are requested.
        clear();
        Q_EMIT loadFinished(false);
        return;
    }
    m_pageOk = true;
    m_html = decodePage(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll());
    // The base URL is set before the HTML, so relative names resolve against the page.
    document()->setBaseUrl(m_url);
    setHtml(m_html);

    // The images the page names, fetched once each; the page is laid out again when they are in.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            // Keys are absolute URLs, matching what loadResource looks up.
            const QUrl image = m_url.resolved(QUrl(format.toImageFormat().name()));
            if (m_images.contains(image) || m_pendingImages.contains(image))
                continue;
            if (image.scheme() != QLatin1String("http") && image.scheme() != QLatin1String("https"))
                continue;
            m_pendingImages.insert(image);
            QNetworkReply *imageReply = m_network.get(QNetworkRequest(image));
            m_imageReplies.append(imageReply);
            connect(imageReply, &QNetworkReply::finished, this,
                    [this, imageReply, image] { onImage(imageReply, image); });
        }
    }
    // A page with no fetchable images finishes at once.
    finishIfDone();
}

void TextPageView::onImage(QNetworkReply *reply, const QUrl &url)
{
    reply->deleteLater();
    m_imageReplies.removeAll(reply);
    // An image that is no longer pending, because a new load cleared the set, is dropped.
    if (!m_pendingImages.remove(url))
        return;
    QImage image;
    // A failed fetch stores a null image, which loadResource never returns, so the image counts as
    // given up.
    if (reply->error() == QNetworkReply::NoError)
        image.loadFromData(reply->readAll());
    m_images.insert(url, image);
    if (m_pendingImages.isEmpty()) {
        // Setting the same HTML again lays the page out anew, so loadResource now finds the
        // fetched images.
        setHtml(m_html);
        finishIfDone();
    }
}

void TextPageView::finishIfDone()
{
    if (m_pendingImages.isEmpty())
        Q_EMIT loadFinished(m_pageOk);
}

QVariant TextPageView::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::ImageResource) {
        // An image not yet in, or one that failed, returns nothing, and the base implementation is
        // not consulted.
        const QImage image = m_images.value(m_url.resolved(name));
        if (!image.isNull())
            return image;
    }
    return {};
}

} // namespace zel
