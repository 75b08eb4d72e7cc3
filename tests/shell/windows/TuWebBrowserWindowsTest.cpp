// The news pane on Windows: the text browser fetches the page and its images over HTTP from a
// loopback server, decodes the page's charset, reports a failed page, and hands a clicked link
// to the desktop's default browser.

#include "shell/ui/controls/TextPageView.h"
#include "shell/ui/controls/TuWebBrowser.h"
#include "support/MiniHttpServer.h"
#include "support/WaitUntil.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Serves the page's bytes exactly as they are on disk, so the browser meets the file's own
// encoding and markup.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Encodes a solid-colour image as PNG in memory, so a scripted image response has pixels whose
// colour and count are known; the image test counts the red ones in a screenshot.
QByteArray png(const QColor &colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Receives the addresses QDesktopServices would give the default browser.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    // Registering for both schemes sends QDesktopServices::openUrl for http and https links to
    // open() instead of the desktop's browser, so a click opens no real window and the test can
    // read opened.
    LinkCatcher()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    // Unsetting restores the default handlers, so links opened after this object is gone are not
    // routed to it.
    ~LinkCatcher() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

// Counts exact matches; pixel() compares only in a 32-bit RGB format, which is why callers convert
// the grab to Format_RGB32 first.
int countPixels(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// A browser in a shown window, navigated to URL; true when it reported the load finished.
struct Pane {
    QWidget window;
    // The window parents the browser and deletes it. The spy is declared after browser because it
    // is built from it, and members are initialised in declaration order.
    zel::TuWebBrowser *browser = new zel::TuWebBrowser(&window);
    QSignalSpy finished{browser, &zel::TuWebBrowser::loadFinished};

    Pane()
    {
        window.resize(520, 260);
        browser->setGeometry(0, 0, 520, 260);
        window.show();
    }
    // True once loadFinished has fired within 30 seconds. The signal's bool, success or failure,
    // stays in finished for the test to read.
    bool load(const QString &url)
    {
        browser->navigate(QUrl(url));
        waitUntil([&] { return !finished.isEmpty(); }, 30000);
        return !finished.isEmpty();
    }
};

} // namespace

TEST(TuWebBrowserWindows, ShowsTheDemoNoticePage)
{
    MiniHttpServer server;
    server.respond({200, fileBytes(QStringLiteral(DEMO_NOTICE_PAGE)), {{"Content-Type", "text/html"}}});
    Pane pane;
    // No view exists before the first navigation.
    EXPECT_EQ(pane.browser->view(), nullptr);
    ASSERT_TRUE(pane.load(server.url() + QStringLiteral("/notice.html")));
    // The first argument of the first loadFinished is true for a page answered with status 200.
    EXPECT_TRUE(pane.finished.first().first().toBool());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, QByteArray("/notice.html"));

    zel::TextPageView *view = pane.browser->view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->geometry(), pane.browser->rect());
    EXPECT_EQ(view->title(), QStringLiteral("notice"));
    const QString text = view->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("热血传奇演示服 · 新闻公告"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("12-08演示账号 demo / demo123 可直接登录体验")))
        << text.toStdString();

    // The window is shown, so grab() renders what the pane really paints.
    const QImage shot = pane.window.grab().toImage();
    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/news-pane-notice.png")));
    // The page's dark background fills the pane.
    EXPECT_GT(countPixels(shot.convertToFormat(QImage::Format_RGB32), qRgb(0x0b, 0x0f, 0x17)),
              shot.width() * shot.height() / 2);
}

TEST(TuWebBrowserWindows, FetchesTheImagesAPageNamesAndOpensLinksInTheDefaultBrowser)
{
    MiniHttpServer server;
    const QByteArray page = "<html><head><title>pictures</title></head><body>"
                            "<p><img src=\"pics/red.png\"></p>"
                            "<p><a href=\"/news/2.html\">more</a></p></body></html>";
    server.respond({200, page, {{"Content-Type", "text/html; charset=utf-8"}}});
    // Scripted answers are taken in request order: the page first, then the image it names.
    server.respond({200, png(Qt::red, {60, 30}), {{"Content-Type", "image/png"}}});
    Pane pane;
    ASSERT_TRUE(pane.load(server.url() + QStringLiteral("/news/index.html")));
    ASSERT_EQ(server.requests().size(), 2);
    // The relative src pics/red.png resolves against /news/index.html to /news/pics/red.png.
    EXPECT_EQ(server.requests()[1].path, QByteArray("/news/pics/red.png"));
    const QImage shot = pane.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Exactly 60 × 30 = 1800 red pixels: the image is drawn at its own size, unscaled, and nothing
    // else on the page is pure red.
    EXPECT_EQ(countPixels(shot, qRgb(255, 0, 0)), 60 * 30);

    // The catcher is made after the load, so only the link activated below reaches it.
    LinkCatcher catcher;
    zel::TextPageView *view = pane.browser->view();
    view->setFocus();
    // Tab moves focus to the page's only link, and Return activates it.
    QTest::keyClick(view, Qt::Key_Tab);
    QTest::keyClick(view, Qt::Key_Return);
    waitUntil([&] { return !catcher.opened.isEmpty(); }, 5000);
    // The absolute href /news/2.html resolves against the server's root.
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(server.url() + QStringLiteral("/news/2.html"))});
}

// A page in GBK, as Chinese publishers often still write them, announced in the header or
// only in the page; and a page the server does not have.
TEST(TuWebBrowserWindows, DecodesTheCharsetAndReportsAMissingPage)
{
    const QByteArray gbkNotice = "\xb9\xab\xb8\xe6"; // 公告
    struct Case {
        const char *name;
        QByteArray contentType;
        QByteArray body;
    };
    // The charset arrives in the header, in a meta tag (gb2312, which covers these characters), or
    // not at all, in which case the UTF-8 bytes must decode as UTF-8.
    const Case cases[] = {
        {"header", "text/html; charset=GBK", "<html><body>" + gbkNotice + "</body></html>"},
        {"meta", "text/html",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head><body>"
             + gbkNotice + "</body></html>"},
        {"utf-8 default", "text/html", "<html><body>\xe5\x85\xac\xe5\x91\x8a</body></html>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own server and pane, so the request log and the spy start empty.
        MiniHttpServer server;
        server.respond({200, c.body, {{"Content-Type", c.contentType}}});
        Pane pane;
        ASSERT_TRUE(pane.load(server.url() + QStringLiteral("/")));
        EXPECT_EQ(pane.browser->view()->toPlainText().trimmed(), QStringLiteral("公告"));
    }

    MiniHttpServer server;
    server.respond({404, "<html><body>gone</body></html>", {{"Content-Type", "text/html"}}});
    Pane pane;
    ASSERT_TRUE(pane.load(server.url() + QStringLiteral("/missing.html")));
    // A 404 still ends the load, but loadFinished reports false.
    EXPECT_FALSE(pane.finished.first().first().toBool());
}

#include "TuWebBrowserWindowsTest.moc"
