// The demo data file as the build packs it: it verifies, its skin uses only classes the
// launcher can create, and its art is what a translucent, high-DPI window needs.

#include "core/FormText.h"
#include "core/GraphicPayload.h"
#include "shell/DataFile.h"
#include "shell/SkinImages.h"

#include "support/QtPrinters.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zel;
using json = nlohmann::json;

namespace {

// The registered control classes, in the order the controls unit registers them.
const QStringList kRegistered = {
    QStringLiteral("TuXnCombobox"),
    QStringLiteral("TuImageButton"),
    QStringLiteral("TuURLButton"),
    QStringLiteral("TuStartBtton"),
    QStringLiteral("TuMinimizeButton"),
    QStringLiteral("TuCloseButton"),
    QStringLiteral("TuConfigButton"),
    QStringLiteral("TuRegisterButton"),
    QStringLiteral("TuChangePassButton"),
    QStringLiteral("TuGetBackPassButton"),
    QStringLiteral("TuWebBrowser"),
    QStringLiteral("TuCurProgressBar"),
    QStringLiteral("TuAllProgressBar"),
    QStringLiteral("TuLable"),
    QStringLiteral("TuInfLable"),
    QStringLiteral("TuImage"),
    QStringLiteral("TuTreeView"),
    QStringLiteral("TuServerCombobox"),
    QStringLiteral("TuResolutionCombobox"),
    QStringLiteral("TuResolutionButton"),
    QStringLiteral("TuRepairButton"),
    QStringLiteral("TuMemoryPwCheckBox"),
    QStringLiteral("TuDwonDropButton"),
    QStringLiteral("TuCombobox"),
    QStringLiteral("TuForm"),
    QStringLiteral("TuIDEdit"),
    QStringLiteral("TuPWEdit"),
    QStringLiteral("TuPhoneBtn"),
    QStringLiteral("TuPhoneRepairButton"),
    QStringLiteral("TuSwitch"),
};

// The four picture properties of an image button, with the normal state first. The state test
// compares each later entry with index 0, so the normal art has to stay at the front.
const QStringList kButtonStates = {QStringLiteral("Picture.Data"), QStringLiteral("PictureHot.Data"),
                                   QStringLiteral("PictureDown.Data"),
                                   QStringLiteral("PictureDisabled.Data")};

// Reads a whole file. A file that cannot be opened gives an empty array rather than an error, so a
// missing file shows up as a mismatch in whatever comparison uses it.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What one run of the pack tool left: its exit code, or -1 when the process did not exit normally,
// and all it wrote to standard output. Standard error is not kept.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
};

// Runs the pack tool built with the tests and waits up to 60 seconds for it. A crashed run reports
// -1 instead of whatever exit code Qt held, so a 0 in the tests means a normal end with success.
Outcome zelpack(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(ZELPACK_PATH), args);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput()};
}

// Opens the demo data file through DataFile and reads back the skin stored in it. The tests
// therefore check the packed form rather than its text source.
FormObject packedSkin()
{
    DataFile file(QStringLiteral(DEMO_DATA_FILE));
    return file.ReadSkin(file.OpenSkin());
}

// The image inside a picture property's value, whatever layout its class gives it.
QImage picture(const FormObject &object, const QString &property)
{
    // Gives a null image when the property is absent, the payload does not decode, or the payload
    // is not PNG. Callers turn a null image into a failed check.
    const FormValue *value = object.property(property);
    if (!value)
        return {};
    const auto payload = DecodeGraphicPayload(value->binary);
    if (!payload || payload->format != ImageFormat::Png)
        return {};
    // The layout recorded in the payload must be the one SkinImageLayout gives for this class and
    // property. A picture packed with another class's layout fails here, and the failure names the
    // control.
    EXPECT_EQ(payload->layout, SkinImageLayout(object.className, property)) << object.name.toStdString();
    return QImage::fromData(payload->file, "PNG");
}

// The skin carries the 2x art, marked as drawn for 192 dpi (the launcher lays it out at half).
constexpr int kTwiceDotsPerMeter = 7559; // round(192 / 0.0254)

// Reads an integer property. A missing value and a non-integer value both read as -1, so a control
// without a Left or Top fails the bounds check that requires them to be at least 0.
int integer(const FormObject &object, const char *name)
{
    const FormValue *value = object.property(QString::fromLatin1(name));
    return value && value->isInteger() ? int(value->integer) : -1;
}

// Searches only the direct children of the form, by exact name, and returns the first match. The
// pointer goes into root.children and is valid only while root lives.
const FormObject *find(const FormObject &root, const QString &name)
{
    for (const FormObject &child : root.children)
        if (child.name == name)
            return &child;
    return nullptr;
}

} // namespace

// Runs the pack tool's verify and info commands on the packed file. info prints the record as
// JSON, and that record must carry the demo publisher's app key and fixed title and application
// name.
TEST(DemoSkin, DataFileVerifiesAndItsRecordPointsAtTheDemoPublisher)
{
    const Outcome verify = zelpack({QStringLiteral("verify"), QStringLiteral(DEMO_DATA_FILE)});
    ASSERT_EQ(verify.exitCode, 0) << verify.out.toStdString();
    EXPECT_TRUE(verify.out.contains(" ok (record, skin with ")) << verify.out.toStdString();

    const Outcome info = zelpack({QStringLiteral("info"), QStringLiteral(DEMO_DATA_FILE)});
    ASSERT_EQ(info.exitCode, 0);
    const json record = json::parse(info.out.toStdString());
    const json publisher = json::parse(readFile(QStringLiteral(DEMO_PUBLISHER_CONFIG)).toStdString());
    EXPECT_EQ(record.at("sTitle"), "泽洛传奇");
    EXPECT_EQ(record.at("sAppName"), "ZelLogin");
    EXPECT_EQ(record.at("sAppKey"), publisher.at("appKey"));
    // The addresses must follow the publisher's default port and name documents it serves.
    for (const char *field : {"ServerListURL", "sUpdateUrl"}) {
        // Each address is parsed as a URL and must use the loopback host and the publisher's
        // configured HTTP port. url.port() is -1 when no port is written, so an address that
        // relies on the default port fails. The path must exist under the publisher's content
        // directory.
        const QUrl url(QString::fromStdString(record.at(field).get<std::string>()));
        EXPECT_EQ(url.host(), QStringLiteral("127.0.0.1")) << field;
        EXPECT_EQ(url.port(), publisher.at("httpPort").get<int>()) << field;
        EXPECT_TRUE(QFile::exists(QStringLiteral(DEMO_PUBLISHER_CONTENT) + url.path())) << field;
    }
}

// The main form's client area is 977 by 656. Each direct child must be of a registered class, have
// a non-empty name that is unique ignoring case, have no children of its own, and lie wholly
// inside that area.
TEST(DemoSkin, EveryControlIsARegisteredClassWithAUniqueNameInsideTheWindow)
{
    const FormObject skin = packedSkin();
    EXPECT_EQ(skin.className, QStringLiteral("TMainForm"));
    EXPECT_EQ(integer(skin, "ClientWidth"), 977);
    EXPECT_EQ(integer(skin, "ClientHeight"), 656);
    QSet<QString> names, classes;
    for (const FormObject &child : skin.children) {
        EXPECT_TRUE(kRegistered.contains(child.className)) << child.className.toStdString();
        EXPECT_FALSE(child.name.isEmpty());
        // Names are compared lowercased, so two controls that differ only in letter case count as
        // duplicates.
        EXPECT_FALSE(names.contains(child.name.toLower())) << child.name.toStdString();
        EXPECT_TRUE(child.children.isEmpty()) << child.name.toStdString();
        names.insert(child.name.toLower());
        classes.insert(child.className);
        // Example: Left 900 with Width 100 reaches 1000, which is past 977 and fails. A missing
        // Left or Top reads as -1 and fails the same check.
        const int left = integer(child, "Left"), top = integer(child, "Top");
        EXPECT_TRUE(left >= 0 && top >= 0 && left + integer(child, "Width") <= 977
                    && top + integer(child, "Height") <= 656)
            << child.name.toStdString();
    }
    // What the main window wires must all be there for the demo to be usable.
    for (const char *needed : {"TuImage",          "TuLable",
                               "TuWebBrowser",     "TuTreeView",
                               "TuServerCombobox", "TuIDEdit",
                               "TuPWEdit",         "TuMemoryPwCheckBox",
                               "TuPhoneBtn",       "TuStartBtton",
                               "TuCloseButton",    "TuMinimizeButton",
                               "TuConfigButton",   "TuRepairButton",
                               "TuRegisterButton", "TuCurProgressBar",
                               "TuAllProgressBar", "TuInfLable",
                               "TuSwitch",         "TuResolutionCombobox",
                               "TuXnCombobox",     "TuResolutionButton",
                               "TuURLButton"})
        EXPECT_TRUE(classes.contains(QString::fromLatin1(needed))) << needed;
}

// The background is the 2x art, 1954 by 1312 pixels for the 977 by 656 window. (1953,0), (0,1311)
// and the other corner points are the last pixels in each direction and must be fully transparent,
// while the centre pixel (977,656) must be opaque.
TEST(DemoSkin, BackgroundIsARoundedCardWithASoftShadowInRealAlpha)
{
    const FormObject skin = packedSkin();
    const FormObject *background = find(skin, QStringLiteral("ImgBackground"));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->className, QStringLiteral("TuImage"));
    const QImage image = picture(*background, QStringLiteral("Picture.Data"));
    ASSERT_EQ(image.size(), QSize(977, 656) * 2);
    EXPECT_EQ(image.dotsPerMeterX(), kTwiceDotsPerMeter);
    ASSERT_TRUE(image.hasAlphaChannel());
    for (const QPoint corner : {QPoint(0, 0), QPoint(1953, 0), QPoint(0, 1311), QPoint(1953, 1311)})
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
    EXPECT_EQ(qAlpha(image.pixel(977, 656)), 255);
    // From outside in, towards the rounded corner and towards the bottom edge, the alpha
    // climbs steadily through a soft shadow before the opaque card begins: a picture without
    // real alpha, or with a hard-edged shadow, has no such ramp.
    const auto climb = [&](QPoint from, QPoint step, int count) {
        // The walk samples count pixels from the start, moving by step each time. Alpha may never
        // drop, must end at 255, and at least 6 samples must be partly transparent, that is,
        // strictly between 0 and 255.
        int previous = 0, between = 0;
        for (int i = 0; i < count; ++i) {
            const int a = qAlpha(image.pixel(from + step * i));
            EXPECT_GE(a, previous) << "at step " << i;
            between += a > 0 && a < 255;
            previous = a;
        }
        EXPECT_EQ(previous, 255);
        EXPECT_GE(between, 6);
    };
    // The first walk goes 80 pixels diagonally in from the top-left corner. The second starts in
    // the middle column on the bottom row (977,1311) and goes 80 pixels upward.
    climb(QPoint(0, 0), QPoint(1, 1), 80);
    climb(QPoint(977, 1311), QPoint(0, -1), 80);
}

// For each control whose class is an image button class, all four state pictures must decode, be
// marked for 192 dpi, and differ from the normal art. At least 9 such buttons must exist, so a
// skin that lost its buttons cannot pass with nothing checked.
TEST(DemoSkin, EachImageButtonHasFourDistinctStatesSizedToTheControl)
{
    const FormObject skin = packedSkin();
    int buttons = 0;
    for (const FormObject &child : skin.children) {
        if (!IsImageButtonClass(child.className))
            continue;
        ++buttons;
        SCOPED_TRACE(child.name.toStdString());
        QList<QImage> states;
        for (const QString &property : kButtonStates) {
            states.append(picture(child, property));
            ASSERT_FALSE(states.last().isNull()) << property.toStdString();
            // The art is twice the control's Width and Height. For example, a control 80 wide and
            // 30 high needs a 160 by 60 picture.
            EXPECT_EQ(states.last().size(), QSize(integer(child, "Width"), integer(child, "Height")) * 2);
            EXPECT_EQ(states.last().dotsPerMeterY(), kTwiceDotsPerMeter);
        }
        // Only index 0 is compared with the others, so two of the hot, down and disabled pictures
        // may still equal each other.
        for (int i = 1; i < states.size(); ++i)
            EXPECT_NE(states[0], states[i]) << kButtonStates[i].toStdString() << " looks like the normal art";
    }
    EXPECT_GE(buttons, 9);
}

// Parses the skin's text source with a callback that records each picture reference instead of
// loading it, returning an empty array. Every reference is then checked against the packed skin.
TEST(DemoSkin, EveryPictureIsPackedFromItsTwiceAsLargeArtFileWhichHasAPlainTwin)
{
    struct Reference {
        QString owner, property, file;
    };
    QList<Reference> references;
    const QString source = DecodeTextFormFile(readFile(QStringLiteral(DEMO_SKIN_DIR "/main.txt")));
    ParseTextForm(source, [&](const FormObject &owner, const QString &property, const QString &file) {
        references.append({owner.name, property, file});
        return QByteArray();
    });
    // At least 40 references must be found, so a parse that stops early cannot pass with nothing
    // checked.
    ASSERT_GE(references.size(), 40);
    const FormObject skin = packedSkin();
    for (const Reference &reference : references) {
        SCOPED_TRACE((reference.owner + u' ' + reference.file).toStdString());
        ASSERT_TRUE(reference.file.startsWith(QStringLiteral("art/"))
                    && reference.file.endsWith(QStringLiteral("@2x.png")));
        const QString two = QStringLiteral(DEMO_ART_DIR "/") + reference.file.mid(4);
        const QString one = QString(two).replace(QStringLiteral("@2x.png"), QStringLiteral(".png"));
        const FormObject *owner = find(skin, reference.owner);
        ASSERT_NE(owner, nullptr);
        const auto packed = DecodeGraphicPayload(owner->property(reference.property)->binary);
        ASSERT_TRUE(packed.has_value());
        // The packed bytes must equal the 2x file byte for byte, meaning the packer stored the PNG
        // file unchanged.
        EXPECT_EQ(packed->file, readFile(two));
        const QImage single(one), twice(two);
        ASSERT_FALSE(single.isNull());
        ASSERT_FALSE(twice.isNull());
        // The plain twin must load and be exactly half as wide and half as high as the 2x art.
        // Both must agree on having an alpha channel.
        EXPECT_EQ(twice.size(), single.size() * 2);
        EXPECT_EQ(twice.hasAlphaChannel(), single.hasAlphaChannel());
    }
}
