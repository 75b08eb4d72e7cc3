/*
 * Tests the drawing and input behaviour of individual controls, mostly by rendering them with grab
 * and reading pixels. The combobox tests check where the drop-button picture is painted in the
 * flat and 3D looks and what the default picture is. TuImage is tested with a hand-built two-frame
 * GIF and with damaged files. TuSwitch, TuTreeView and TuForm are tested for clicking, item
 * styling, selection colour and window dragging driven by synthetic mouse events.
 */
#include "UiTestSupport.h"

#include "shell/ui/controls/TuCombobox.h"
#include "shell/ui/controls/TuForm.h"
#include "shell/ui/controls/TuImage.h"
#include "shell/ui/controls/TuImageButton.h"
#include "shell/ui/controls/TuLable.h"
#include "shell/ui/controls/TuSwitch.h"
#include "shell/ui/controls/TuTreeView.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace zel;
using zel::test::SolidPng;

namespace {

// Converted to RGB32 so pixels compare as opaque colours against the QColor constants.
QImage Shot(QWidget &w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The colour expected for the flat-look outline. Magenta is the test picture's colour, so any
// magenta pixel in a shot comes from the picture.
const QColor kOutline(0x7F, 0x9D, 0xB9);
const QColor kMagenta(0xFF, 0x00, 0xFF);

// A 3x3 picture on a 120x24 combo, so it must be stretched to fill the button area.
TEST(DropButtonCombobox, FlatLookPaintsTheOutlineAndStretchesThePictureIntoTheButton)
{
    TuXnCombobox combo;
    combo.resize(120, 24);
    combo.setButtonPicture(QImage::fromData(SolidPng(kMagenta, QSize(3, 3))));
    combo.setCtl3D(false);

    const QImage shot = Shot(combo);

    // The four corners and two edge midpoints must all be outline.
    for (QPoint corner :
         {QPoint(0, 0), QPoint(119, 0), QPoint(0, 23), QPoint(119, 23), QPoint(60, 0), QPoint(0, 12)})
        EXPECT_EQ(shot.pixelColor(corner), kOutline) << corner.x() << "," << corner.y();
    // The picture covers x 102..118 and y 1..22, and nothing beside it.
    for (QPoint inside : {QPoint(102, 1), QPoint(118, 22), QPoint(110, 12)})
        EXPECT_EQ(shot.pixelColor(inside), kMagenta) << inside.x() << "," << inside.y();
    // Pixels just left of, right of, above and below the button area must not be picture.
    for (QPoint outside : {QPoint(101, 12), QPoint(119, 12), QPoint(110, 0), QPoint(110, 23)})
        EXPECT_NE(shot.pixelColor(outside), kMagenta) << outside.x() << "," << outside.y();
}

// Both combobox kinds start with ctl3D on. In that look the picture is not drawn at all, so no
// pixel may be magenta, and the flat outline is absent at the left edge.
TEST(DropButtonCombobox, ThreeDLookIsPaintedTheStandardWay)
{
    for (bool editable : {false, true}) {
        std::unique_ptr<DropButtonCombobox> combo;
        if (editable)
            combo = std::make_unique<TuCombobox>();
        else
            combo = std::make_unique<TuResolutionCombobox>();
        combo->resize(120, 24);
        combo->setButtonPicture(QImage::fromData(SolidPng(kMagenta, QSize(3, 3))));
        ASSERT_TRUE(combo->ctl3D());
        const QImage shot = Shot(*combo);
        int magenta = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                magenta += shot.pixelColor(x, y) == kMagenta;
        EXPECT_EQ(magenta, 0);
        EXPECT_NE(shot.pixelColor(0, 12), kOutline);
    }
}

TEST(DropButtonCombobox, DefaultPictureIsTheDropCommandBitmap)
{
    TuCombobox combo;
    const QImage picture = combo.buttonPicture();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(17, 20));
    // Its down arrow in the middle.
    EXPECT_EQ(picture.pixelColor(8, 9), QColor(0x4D, 0x61, 0x85));
}

// Two 1x1 frames, red then blue, shown 10 ms each, looping. Written byte by byte after the
// GIF89a layout: header, screen descriptor with a 2-entry colour table, the looping extension,
// and per frame a graphic control extension and an image whose LZW data (minimum code size
// 2) is clear(4), index, end(5) packed least significant bit first: 0x44 0x01 for index 0,
// 0x4C 0x01 for index 1.
QByteArray TwoFrameGif()
{
    const unsigned char bytes[] = {
        'G',  'I',  'F',  '8',  '9',  'a',  1,    0,   1,    0,   0x80, 0,   0, // screen, 2 colours
        0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF,                                     // red, blue
        0x21, 0xFF, 11,   'N',  'E',  'T',  'S',  'C', 'A',  'P', 'E',  '2', '.',  '0',  3,
        1,    0,    0,    0,    0x21, 0xF9, 4,    0,   1,    0,   0,    0,                  // 10 ms
        0x2C, 0,    0,    0,    0,    1,    0,    1,   0,    0,   2,    2,   0x44, 0x01, 0, // red
        0x21, 0xF9, 4,    0,    1,    0,    0,    0,   0x2C, 0,   0,    0,   0,    1,    0,
        1,    0,    0,    2,    2,    0x4C, 0x01, 0, // blue
        0x3B,
    };
    // sizeof covers the whole array, so the trailing byte is included.
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

// waitUntil keeps sampling pixel (0,0) of the current frame until two distinct colours have been
// seen. The & 0xFFFFFF drops alpha so only RGB is compared.
TEST(TuImage, AnimatedGifPlays)
{
    TuImage image;
    image.resize(10, 10);
    ASSERT_TRUE(image.loadPicture(TwoFrameGif()));
    EXPECT_TRUE(image.isAnimated());
    QSet<QRgb> seen;
    waitUntil([&] {
        seen.insert(image.picture().pixel(0, 0) & 0xFFFFFF);
        return seen.size() >= 2;
    });
    EXPECT_TRUE(seen.contains(0xFF0000));
    EXPECT_TRUE(seen.contains(0x0000FF));
}

// Each damaged file is loaded over a good PNG. The failed load must also drop the earlier picture
// and any animation. The later resize and grab render the widget in that empty state.
TEST(TuImage, DamagedPicturesLeaveItEmpty)
{
    const QByteArray png = SolidPng(Qt::green);
    const QByteArray gif = TwoFrameGif();
    const QList<QByteArray> damaged = {
        png.left(20),                         // signature and a cut header
        png.left(8) + QByteArray(64, '\xAB'), // signature, then noise
        gif.left(13),                         // header only
        gif.left(8) + QByteArray(40, '\x00'), // cut inside the screen descriptor
        QByteArray("GIF89a"),
        QByteArray(),
    };
    for (const QByteArray &file : damaged) {
        SCOPED_TRACE(file.toHex().left(40).toStdString());
        TuImage image;
        ASSERT_TRUE(image.loadPicture(png));
        EXPECT_FALSE(image.loadPicture(file));
        EXPECT_FALSE(image.hasPicture());
        EXPECT_FALSE(image.isAnimated());
        image.resize(20, 20);
        image.grab();
    }
}

// A click at (25,15), in the left part of the 120x30 switch, must emit clicked once, switch to off
// and move the thumb left. The old thumb spot then shows the white track.
TEST(TuSwitch, DefaultsAndClicking)
{
    TuSwitch toggle;
    toggle.resize(120, 30);
    EXPECT_EQ(toggle.state(), TuSwitch::tssOn);
    EXPECT_EQ(toggle.stateCaption(), QStringLiteral("窗口化"));
    EXPECT_EQ(toggle.captionOff(), QStringLiteral("界面化"));
    EXPECT_EQ(toggle.color(), QColor(Qt::white));
    EXPECT_EQ(toggle.frameColor(), QColor(Qt::black));
    EXPECT_EQ(toggle.thumbColor(), QColor(Qt::black));
    EXPECT_EQ(toggle.font().pointSize(), 12);
    EXPECT_EQ(toggle.palette().color(QPalette::WindowText), QColor(Qt::white));
    const QRect onThumb = toggle.thumbRect();
    EXPECT_EQ(Shot(toggle).pixelColor(onThumb.center()), QColor(Qt::black));

    QSignalSpy clicked(&toggle, &QAbstractButton::clicked);
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(25, 15));

    EXPECT_EQ(clicked.size(), 1);
    EXPECT_EQ(toggle.state(), TuSwitch::tssOff);
    EXPECT_EQ(toggle.stateCaption(), QStringLiteral("界面化"));
    EXPECT_LT(toggle.thumbRect().left(), onThumb.left());
    const QImage off = Shot(toggle);
    EXPECT_EQ(off.pixelColor(toggle.thumbRect().center()), QColor(Qt::black));
    EXPECT_EQ(off.pixelColor(onThumb.center()), QColor(Qt::white)) << "the track shows where the thumb was";
}

// The styler gets each item with its view option and changes that option's text colour: yellow for
// the group, green for its children. The selected row keeps the active highlight although the tree
// never has focus.
TEST(TuTreeView, ItemStylerColoursItemsAndSelectionStaysVisibleWithoutFocus)
{
    QWidget window;
    window.resize(200, 120);
    auto *tree = new TuTreeView(&window);
    tree->setGeometry(0, 0, 200, 100);
    QPalette colours = tree->palette();
    colours.setColor(QPalette::Base, Qt::black);
    tree->setPalette(colours);
    auto *group = new QTreeWidgetItem(tree, QStringList{QStringLiteral("电信一区")});
    auto *server = new QTreeWidgetItem(group, QStringList{QStringLiteral("新区")});
    auto *picked = new QTreeWidgetItem(group, QStringList{QStringLiteral("老区")});
    group->setExpanded(true);
    tree->setItemStyler([&](QTreeWidgetItem *item, QStyleOptionViewItem &option) {
        option.palette.setColor(QPalette::Text, item == group ? QColor(0xFF, 0xFF, 0) : QColor(0, 0xFF, 0));
    });
    window.show();
    tree->setCurrentItem(picked);
    // Without focus, the tree paints with the inactive colour group, which this test expects to
    // equal the active one.
    ASSERT_FALSE(tree->hasFocus());
    EXPECT_EQ(tree->palette().color(QPalette::Inactive, QPalette::Highlight),
              tree->palette().color(QPalette::Active, QPalette::Highlight));

    const QImage shot = Shot(*tree);
    // Text is anti-aliased on the black base: count pixels leaning clearly to each colour.
    auto count = [&](QRect area, bool yellow) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // A pixel counts toward a colour when green and red are both above 150 for yellow,
                // or green above 150 and red below 60 for green, with blue below 60 either way.
                n += c.green() > 150 && c.blue() < 60 && (yellow ? c.red() > 150 : c.red() < 60);
            }
        }
        return n;
    };
    const QRect groupRow = tree->visualItemRect(group);
    const QRect serverRow = tree->visualItemRect(server);
    EXPECT_GT(count(groupRow, true), 5);
    EXPECT_EQ(count(groupRow, false), 0);
    EXPECT_GT(count(serverRow, false), 5);
    const QColor highlight = tree->palette().color(QPalette::Active, QPalette::Highlight);
    const QRect pickedRow = tree->visualItemRect(picked);
    // Sampled near the row's right edge, away from the text, where only the highlight is drawn.
    EXPECT_EQ(shot.pixelColor(pickedRow.right() - 2, pickedRow.center().y()), highlight);
}

// The mouse's own screen position, independent of where the window has moved meanwhile.
void SendMouse(QWidget *target, QEvent::Type type, QPoint global, Qt::MouseButtons buttons)
{
    const QPointF local = target->mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The same press, two moves and release are sent to a label, an image and the bare form. The form
// must end up moved by the total displacement (45,20) from the press, not by the sum of the two
// moves. dragFinished must fire once, and no drag may be in progress afterwards.
TEST(TuForm, LabelsAndImagesDragTheWindowAndTheEndIsSignalled)
{
    for (const char *source : {"label", "image", "surface"}) {
        SCOPED_TRACE(source);
        TuForm form;
        form.setGeometry(100, 100, 300, 200);
        auto *label = new TuLable(&form);
        label->setGeometry(10, 10, 80, 20);
        auto *image = new TuImage(&form);
        image->setGeometry(10, 50, 80, 40);
        form.show();
        QSignalSpy finished(&form, &TuCustomForm::dragFinished);
        QWidget *target =
            QLatin1StringView(source) == QLatin1StringView("label")   ? static_cast<QWidget *>(label)
            : QLatin1StringView(source) == QLatin1StringView("image") ? static_cast<QWidget *>(image)
                                                                      : &form;
        // (200,150) on the form lies outside the label (10..90, 10..30) and the image (10..90,
        // 50..90).
        const QPoint start =
            QLatin1StringView(source) == QLatin1StringView("surface") ? QPoint(200, 150) : QPoint(5, 5);
        const QPoint before = form.pos();
        const QPoint press = target->mapToGlobal(start);

        SendMouse(target, QEvent::MouseButtonPress, press, Qt::LeftButton);
        SendMouse(target, QEvent::MouseMove, press + QPoint(30, 12), Qt::LeftButton);
        SendMouse(target, QEvent::MouseMove, press + QPoint(45, 20), Qt::LeftButton);
        SendMouse(target, QEvent::MouseButtonRelease, press + QPoint(45, 20), Qt::NoButton);

        EXPECT_EQ(form.pos(), before + QPoint(45, 20));
        EXPECT_EQ(finished.size(), 1);
        EXPECT_FALSE(form.isDraggingWindow());
    }
}

// With dragging from the surface turned off, neither the image button nor the bare form moves the
// window, and dragFinished never fires.
TEST(TuForm, ButtonsAndTheBareSurfaceWhenTurnedOffDoNotDrag)
{
    TuForm form;
    form.setGeometry(100, 100, 300, 200);
    form.setDragFromSurface(false);
    auto *button = new TuImageButton(&form);
    button->setGeometry(10, 10, 80, 20);
    form.show();
    QSignalSpy finished(&form, &TuCustomForm::dragFinished);
    const QPoint before = form.pos();

    for (QWidget *target : {static_cast<QWidget *>(button), static_cast<QWidget *>(&form)}) {
        const QPoint press = target->mapToGlobal(QPoint(5, 5));
        SendMouse(target, QEvent::MouseButtonPress, press, Qt::LeftButton);
        SendMouse(target, QEvent::MouseMove, press + QPoint(35, 25), Qt::LeftButton);
        SendMouse(target, QEvent::MouseButtonRelease, press + QPoint(35, 25), Qt::NoButton);
    }

    EXPECT_EQ(form.pos(), before);
    EXPECT_EQ(finished.size(), 0);
}

} // namespace
