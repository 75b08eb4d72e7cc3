// What a player sees: the demo skin's main window over its splash window, with the demo
// servers listed, written as a PNG into the build tree at the display scale the run was given
// (QT_SCALE_FACTOR).

#include "catalogue/TServerInfo.h"
#include "shell/DataFile.h"
#include "shell/app/MainWindow.h"
#include "shell/app/MessagePresenter.h"
#include "shell/app/SplashWindow.h"
#include "shell/app/TuClientApp.h"
#include "support/OwnTempFolder.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace zel;

namespace {

// Drops every notice and answers every question with false; the test checks only the picture.
struct NoMessages : MessagePresenter {
    void inform(const QString &, const QString &, bool) override {}
    bool ask(const QString &, const QString &) override { return false; }
};

// The splash grab is converted to premultiplied ARGB so its transparency survives, and the main
// form's grab is painted over it at the origin; the result keeps the splash grab's size and device
// pixel ratio.
QImage composite(TSplashForm_Login_ZelK9 &splash, TMainForm &form)
{
    QImage image = splash.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.drawImage(QPoint(0, 0), form.grab().toImage());
    painter.end();
    return image;
}

TEST(Screenshot, DemoSkinWithServers)
{
    const OwnTempFolder temp;
    Globals globals;
    const Deployment deployment = Deployment::Defaults();
    NoMessages messages;
    TuClientApp app(globals, TestEnvironment(QStringLiteral(DEMO_DATA_FILE), globals.g_sAppTitle, deployment), messages);
    TSplashForm_Login_ZelK9 splash(QStringLiteral("泽洛传奇"));
    auto *form = new TMainForm(globals, &app, &splash, &splash);
    DataFile dataFile(QStringLiteral(DEMO_DATA_FILE));
    form->LoadFromSkinData(dataFile);
    EXPECT_TRUE(form->skinProblems().isEmpty()) << form->skinProblems().join(u'\n').toStdString();

    QFile list(QStringLiteral(DEMO_SERVER_LIST));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(list.readAll());
    // Each quoted gate placeholder, quotes included, becomes the bare number 7000, so the text
    // parses with a number in its place.
    text.replace(QRegularExpression(QStringLiteral("\"\\$\\{gate:\\w+\\}\"")), QStringLiteral("7000"));
    app.serverInfo().LoadServerListFromJSONString(text, [] { return QStringLiteral("127.0.0.1"); });
    app.EndCheckVer();
    app.serverView().FillResolutionList();
    app.serverView().FillSpeedList();
    app.FillView();
    app.Print(mtNormal, QStringLiteral("服务器状态良好"));
    splash.show();

    const QImage shot = composite(splash, *form);
    // The grab carries the display scale as its device pixel ratio, so under QT_SCALE_FACTOR=2 the
    // 977x656 window gives a 1954x1312 image.
    const qreal scale = shot.devicePixelRatio();
    EXPECT_EQ(shot.size(), (QSizeF(977, 656) * scale).toSize());
    // Rounded corners and the soft shadow are real transparency; the card is opaque.
    EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(shot.width() / 2, shot.height() / 2)), 255);
    // arg formats the qreal scale without a fraction, so scale 1 writes
    // screenshot-main-scale1.png.
    const QString out = QStringLiteral("%1/screenshot-main-scale%2.png").arg(QStringLiteral(SCREENSHOT_DIR)).arg(scale);
    ASSERT_TRUE(shot.save(out)) << out.toStdString();
}

} // namespace
