#include "shell/ui/controls/TuWebBrowser.h"

#include "support/WaitUntil.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace zel;

namespace {

// The page asks for a pop-up and for an alert, then marks that its script ran to the end.
const char *kPage = R"(<html><body>news<script>
window.open('http://popup.example/ad');
alert('script error');
document.title = 'done';
</script></body></html>)";

TEST(TuWebBrowser, PopUpsAreRefusedAndScriptDialogsStaySilent)
{
    const QList<QWidget *> before = QApplication::topLevelWidgets();
    QWidget window;
    window.resize(400, 300);
    auto *browser = new TuWebBrowser(&window);
    browser->setGeometry(0, 0, 400, 300);
    window.show();
    QSignalSpy refused(browser, &TuWebBrowser::newWindowRefused);
    QSignalSpy finished(browser, &TuWebBrowser::loadFinished);

    EXPECT_EQ(browser->view(), nullptr);
    browser->navigate(QUrl(QStringLiteral("about:blank")));
    ASSERT_TRUE(browser->view());
    // Let the script ask for a window without a click, so the request reaches the browser.
    browser->view()->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    browser->view()->setHtml(QString::fromUtf8(kPage), QUrl(QStringLiteral("http://news.example/")));

    waitUntil([&] { return browser->view()->title() == QStringLiteral("done"); }, 30000);
    EXPECT_EQ(browser->view()->title(), QStringLiteral("done"));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.at(0).at(0).toUrl(), QUrl(QStringLiteral("http://popup.example/ad")));
    EXPECT_EQ(browser->view()->geometry(), browser->rect());
    // No dialog and no window beyond ours.
    QList<QWidget *> after = QApplication::topLevelWidgets();
    after.removeAll(&window);
    for (QWidget *w : after)
        EXPECT_TRUE(before.contains(w) || !w->isVisible()) << w->metaObject()->className();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The engine's sandbox cannot start as root or in most containers.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
