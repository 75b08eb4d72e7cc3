/*
 * Builds a small form from a text skin description, with two generated images as the start
 * button's normal and hot art. It renders the form and saves the picture to the test output
 * folder. The description sets each control's place and size in form pixels, and the pixel checks
 * read the grabbed image at those same coordinates. BuildSkin reports the problems it met, and any
 * report stops the test, so the later checks run only on a fully built form.
 */
#include "UiTestSupport.h"

#include "shell/ui/SkinBuilder.h"
#include "shell/ui/controls/TuEdit.h"
#include "shell/ui/controls/TuForm.h"
#include "shell/ui/controls/TuImageButton.h"
#include "shell/ui/controls/TuProgressBar.h"
#include "shell/ui/controls/TuTreeView.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

using namespace zel;
using zel::test::SkinFromText;

namespace {

// Draws a 96 by 32 rounded rectangle, the Start button's size, with a top-to-bottom gradient and a
// darker outline on a transparent background. The corners outside the 6-pixel radius stay
// transparent. The picture comes back as PNG bytes for the skin's picture entries.
QByteArray ButtonArt(QColor top, QColor bottom)
{
    QImage image(96, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 32);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.setBrush(fill);
    painter.setPen(QPen(bottom.darker(140), 1));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 95, 31), 6, 6);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(Screenshot, AFewControlsAsAPlayerSeesThem)
{
    // The byte arrays keyed start and hot fill the Picture.Data and PictureHot.Data entries that
    // name them.
    const FormObject skin = SkinFromText(
        R"(object MainForm: TMainForm
  ClientWidth = 360
  ClientHeight = 250
  Color = 3156004
  Font.Name = 'Tahoma'
  Font.Height = -12
  object Title: TuLable
    Left = 16
    Top = 10
    Width = 200
    Height = 22
    Caption = '龙城传奇 登录器'
    Font.Color = clWhite
    Font.Height = -16
    Font.Style = [fsBold]
    Font.Name = '宋体'
  end
  object Servers: TuTreeView
    Left = 16
    Top = 40
    Width = 150
    Height = 120
    Color = 2236962
    Font.Color = clWhite
  end
  object Account: TuIDEdit
    Left = 184
    Top = 40
    Width = 160
    Height = 26
  end
  object Password: TuPWEdit
    Left = 184
    Top = 74
    Width = 160
    Height = 26
  end
  object Resolution: TuResolutionCombobox
    Left = 184
    Top = 108
    Width = 160
    Height = 24
    Ctl3D = False
    Items.Strings = (
      '1024*768'
      '800*600')
    ItemIndex = 0
  end
  object Switch: TuSwitch
    Left = 184
    Top = 138
    Width = 160
    Height = 26
  end
  object Progress: TuAllProgressBar
    Left = 16
    Top = 176
    Width = 328
    Height = 10
    BackgroundColor = 4210752
    Max = 100
    Position = 62
  end
  object Start: TuStartBtton
    Left = 248
    Top = 200
    Width = 96
    Height = 32
    Caption = '开始游戏'
    Font.Color = clWhite
    Picture.Data = {@start}
    PictureHot.Data = {@hot}
  end
  object Status: TuInfLable
    Left = 16
    Top = 206
    Width = 220
    Height = 20
    Caption = '服务器状态良好'
    Font.Color = 65280
  end
end
)",
        {{QStringLiteral("start"), ButtonArt(QColor(0xF6, 0xB3, 0x3C), QColor(0xC8, 0x6E, 0x0A))},
         {QStringLiteral("hot"), ButtonArt(QColor(0xFF, 0xD0, 0x6A), QColor(0xE0, 0x88, 0x1C))}});
    TuForm form;
    const SkinBuildResult result = BuildSkin(skin, &form);
    ASSERT_TRUE(result.problems.isEmpty()) << result.problems.join(QLatin1Char('\n')).toStdString();
    // Items are added after building, one expanded zone with two servers, so the tree in the
    // picture is not empty.
    auto *tree = result.control<TuTreeView>(QStringLiteral("Servers"));
    auto *zone = new QTreeWidgetItem(tree, QStringList{QStringLiteral("电信一区")});
    new QTreeWidgetItem(zone, QStringList{QStringLiteral("龙城 1 服")});
    new QTreeWidgetItem(zone, QStringList{QStringLiteral("龙城 2 服")});
    zone->setExpanded(true);
    form.show();

    const QImage shot = form.grab().toImage();
    const QString path =
        QDir(QStringLiteral(ZEL_TEST_OUTPUT_DIR)).filePath(QStringLiteral("skin-controls.png"));
    ASSERT_TRUE(shot.save(path));

    // The hot art differs from the normal art, and each is what the button draws.
    auto *start = result.control<TuStartBtton>(QStringLiteral("Start"));
    // Pixel (48, 4) is the top middle of the 96 by 32 art, where the two gradients differ; in the
    // form it lies at the button's origin (248, 200) plus that offset.
    const QImage normal = start->picture(TuImageButton::PictureState::Normal);
    const QImage hot = start->picture(TuImageButton::PictureState::Hot);
    EXPECT_NE(normal.pixelColor(48, 4), hot.pixelColor(48, 4));
    EXPECT_EQ(shot.pixelColor(248 + 48, 200 + 4), normal.pixelColor(48, 4));
    // The rounded corner of the art lets the form's colour through (3156004 = 0x302924), give
    // or take the anti-aliased edge.
    const QColor corner = shot.pixelColor(248, 200);
    // Pixel (248, 200) is the art's outer corner, outside its rounded edge. Red is compared with
    // the lowest byte of the colour value and blue with the highest, the byte order this colour
    // number uses.
    EXPECT_NEAR(corner.red(), 0x24, 4);
    EXPECT_NEAR(corner.green(), 0x29, 4);
    EXPECT_NEAR(corner.blue(), 0x30, 4);
    // The progress fill stops at 62 %.
    EXPECT_NE(shot.pixelColor(16 + 200, 181), QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(shot.pixelColor(16 + 210, 181), QColor(0x40, 0x40, 0x40));
}

} // namespace
