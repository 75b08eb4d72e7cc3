/*
 * Renders a PNG preview of a text-form skin. WritePreview reads and parses the form, sizes an
 * image from its ClientWidth and ClientHeight times the scale, and passes each direct child of the
 * form to drawControl. The painter is scaled, so drawControl places every control at its form
 * Left, Top, Width and Height in logical pixels. A control with Picture.Data draws the art file it
 * names from artDir. Any other control is drawn by class name through small helpers that read form
 * properties with fallbacks. Children of children are not visited.
 */
#include "Preview.h"

#include "ArtKit.h"
#include "core/FormText.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>

namespace artgen {

namespace {

using zel::FormObject;
using zel::FormValue;

// Returns the fallback when the property is missing or is not an integer, so a text-valued Left
// yields 0.
int integer(const FormObject &object, const char *name, int fallback = 0)
{
    const FormValue *value = object.property(QString::fromLatin1(name));
    return value && value->isInteger() ? int(value->integer) : fallback;
}

// An absent property gives an empty string; a present one yields its text field whatever its kind.
QString text(const FormObject &object, const char *name)
{
    const FormValue *value = object.property(QString::fromLatin1(name));
    return value ? value->text : QString();
}

// Form colours: $00BBGGRR numbers or a few named ones.
QColor colour(const FormObject &object, const char *name, QColor fallback)
{
    const FormValue *value = object.property(QString::fromLatin1(name));
    if (!value)
        return fallback;
    // Numbers keep red in the low byte: $000000FF becomes QColor(255, 0, 0), and the top byte is
    // dropped.
    if (value->isInteger()) {
        const auto v = quint32(value->integer);
        return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    }
    // Built once on first use; a colour name not in the table comes back as magenta.
    static const QHash<QString, QColor> named = {
        {QStringLiteral("clWhite"), Qt::white},         {QStringLiteral("clBlack"), Qt::black},
        {QStringLiteral("clSilver"), QColor(0xC0C0C0)}, {QStringLiteral("clWindow"), Qt::white},
        {QStringLiteral("clWindowText"), Qt::black},    {QStringLiteral("clBtnFace"), QColor(0xF0F0F0)},
    };
    return named.value(value->text, Qt::magenta);
}

QFont font(const FormObject &object, const char *prefix = "Font")
{
    const QByteArray p(prefix);
    // The form's Height is negated before CaptionFont, so Font.Height = -14 gives CaptionFont(14,
    // false), and an absent height gives 12. The prefix lets the same reader serve HelpTextFont.
    QFont f = CaptionFont(-integer(object, (p + ".Height").constData(), -12), false);
    const FormValue *style = object.property(QString::fromLatin1(p + ".Style"));
    // Only fsBold in the Style set is honoured; other styles are ignored.
    f.setBold(style && style->set.contains(QStringLiteral("fsBold")));
    return f;
}

void drawLabel(QPainter &p, const QRect &r, const QString &caption, const QFont &f, const QColor &c,
               Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, align, caption);
}

// Fills the box, draws a one-pixel border kept inside r by the -1 adjustment, and writes the
// sample text clear of the 20 px on the right. A gold down-pointing triangle sits centred 9 px in
// from the right edge.
void drawCombo(QPainter &p, const FormObject &o, const QRect &r, const QString &sample)
{
    p.fillRect(r, colour(o, "Color", Qt::white));
    p.setPen(QColor(0x7F, 0x9D, 0xB9));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    drawLabel(p, r.adjusted(5, 0, -20, 0), sample, font(o), colour(o, "Font.Color", Qt::black));
    const QPointF c(r.right() - 9, r.center().y());
    p.setBrush(QColor(0xD4, 0xA4, 0x43));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({c + QPointF(-4, -2), c + QPointF(4, -2), c + QPointF(0, 3)}));
}

void drawControl(QPainter &p, const FormObject &o, const QDir &artDir, int scale)
{
    // Logical coordinates; the painter's scale maps them to device pixels.
    const QRect r(integer(o, "Left"), integer(o, "Top"), integer(o, "Width"), integer(o, "Height"));
    const QString cls = o.className;
    // Checked before the class, so any control with a picture draws only its image.
    if (const FormValue *picture = o.property(QStringLiteral("Picture.Data"))) {
        // The skin names the 2x art; the 1x preview takes its twin.
        QString file = QString::fromUtf8(picture->binary);
        if (scale == 1)
            file.replace(QStringLiteral("@2x.png"), QStringLiteral(".png"));
        // Only the file name is kept; the directory always comes from artDir. A missing file gives
        // a null image of size zero, which draws nothing.
        const QImage art(artDir.filePath(QFileInfo(file).fileName()));
        // The art is drawn at its own size divided by the scale, not at r's size. For example, a
        // 674x144 @2x file at scale 2 covers 337x72 logical pixels.
        p.drawImage(QRectF(r.topLeft(), QSizeF(art.size()) / scale), art);
        return;
    }
    const QColor ink = colour(o, "Font.Color", Qt::black);
    if (cls == QLatin1String("TuLable") || cls == QLatin1String("TuInfLable")) {
        const QString caption = cls == QLatin1String("TuInfLable") ? QStringLiteral("正在连接服务器：龙城 ……")
                                                                   : text(o, "Caption");
        drawLabel(p, r, caption, font(o), ink);
    } else if (cls == QLatin1String("TuWebBrowser")) {
        p.fillRect(r, QColor(0xF7, 0xF3, 0xEA));
        drawLabel(p, r.adjusted(16, 12, 0, 0), QStringLiteral("热血传奇演示服"), CaptionFont(26, true),
                  Qt::black, Qt::AlignLeft | Qt::AlignTop);
    } else if (cls == QLatin1String("TuTreeView")) {
        p.fillRect(r, colour(o, "Color", Qt::white));
        const struct {
            int level;
            const char *name;
            QColor colour;
        } rows[] = {{0, "电信一区", QColor(0xFFFF00)}, {1, "龙城", QColor(0x00FF00)},
                    {1, "沙巴克", QColor(0x00FF00)},   {0, "网通二区", QColor(0xFFFF00)},
                    {1, "比奇", QColor(0x00FF00)},     {1, "盟重（维护）", QColor(0xFF0000)},
                    {0, "测试区", QColor(0xFFFF00)}};
        // Rows start 3 px below the top and are spaced 19 px apart, each indented 18 px per level.
        // The third row is drawn at top + 41, left + 24.
        int y = r.top() + 3;
        for (const auto &row : rows) {
            drawLabel(p, QRect(r.left() + 6 + row.level * 18, y, r.width(), 18), QString::fromUtf8(row.name),
                      font(o), row.colour);
            y += 19;
        }
    } else if (cls == QLatin1String("TuServerCombobox")) {
        drawCombo(p, o, r, QStringLiteral("电信一区 - 龙城"));
    } else if (cls == QLatin1String("TuResolutionCombobox")) {
        drawCombo(p, o, r, QStringLiteral("1024×768"));
    } else if (cls == QLatin1String("TuXnCombobox")) {
        drawCombo(p, o, r, QStringLiteral("节能"));
    } else if (cls == QLatin1String("TuIDEdit") || cls == QLatin1String("TuPWEdit")) {
        p.fillRect(r, Qt::white);
        drawLabel(p, r.adjusted(5, 0, 0, 0), text(o, "HelpText"), font(o, "HelpTextFont"),
                  colour(o, "HelpTextFont.Color", QColor(0xC0C0C0)));
    } else if (cls == QLatin1String("TuMemoryPwCheckBox")) {
        const QRect box(r.left(), r.center().y() - 6, 13, 13);
        p.fillRect(box, Qt::white);
        drawLabel(p, r.adjusted(18, 0, 0, 0), text(o, "Caption"), font(o), ink);
    } else if (cls == QLatin1String("TuPhoneBtn")) {
        p.fillRect(r, colour(o, "Color", QColor(0xF0F0F0)));
        p.setPen(QColor(0xD4, 0xA4, 0x43));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        drawLabel(p, r, text(o, "Caption"), font(o), ink, Qt::AlignCenter);
    } else if (cls == QLatin1String("TuSwitch")) {
        // The track is centred vertically in r and defaults to 50x20 when the form gives no switch
        // size.
        const QRect track(r.left(), r.center().y() - integer(o, "SwitchHeight", 20) / 2,
                          integer(o, "SwitchWidth", 50), integer(o, "SwitchHeight", 20));
        p.setPen(colour(o, "FrameColor", Qt::black));
        p.setBrush(colour(o, "Color", Qt::white));
        p.drawRoundedRect(track, track.height() / 2.0, track.height() / 2.0);
        p.setBrush(colour(o, "ThumbColor", Qt::black));
        // The thumb sits at the right end, inset 2 px. With a track at x 0 and width 50, right()
        // is 49 and the thumb starts at 49 - 15 - 2 = 32.
        p.drawEllipse(QRect(track.right() - integer(o, "ThumbWidth", 15) - 2, track.top() + 2,
                            integer(o, "ThumbWidth", 15), track.height() - 4));
        drawLabel(p, r.adjusted(track.width() + 6, 0, 0, 0), QStringLiteral("窗口模式"), font(o), ink);
    } else if (cls == QLatin1String("TuCurProgressBar") || cls == QLatin1String("TuAllProgressBar")) {
        p.fillRect(r, colour(o, "BackgroundColor", Qt::white));
        // Fixed fill fractions make the two bars distinguishable.
        const qreal share = cls == QLatin1String("TuCurProgressBar") ? 0.62 : 0.35;
        p.fillRect(QRectF(r.left(), r.top(), r.width() * share, r.height()), QColor(0xD4, 0xA4, 0x43));
    } else {
        // Classes with no branch above are shown as a magenta outline of their rectangle.
        p.setPen(Qt::magenta);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
}

} // namespace

// Returns false with *error set when the skin cannot be read or parsed, or the PNG cannot be
// written. error is dereferenced on failure, so it must not be null.
bool WritePreview(const QString &skinPath, const QDir &artDir, const QString &outPath, int scale,
                  QString *error)
{
    QFile file(skinPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    zel::FormObject skin;
    try {
        // The preview only needs to know which file a picture names.
        skin = zel::ParseTextForm(
            zel::DecodeTextFormFile(file.readAll()),
            [](const FormObject &, const QString &, const QString &reference) { return reference.toUtf8(); });
    } catch (const zel::ZelError &e) {
        *error = e.message();
        return false;
    }
    // Falls back to 977x656 when the form gives no client size; the image is that size times the
    // scale.
    QImage image(QSize(integer(skin, "ClientWidth", 977), integer(skin, "ClientHeight", 656)) * scale,
                 QImage::Format_ARGB32_Premultiplied);
    // A desktop behind the window shows the shadow and the rounded corners.
    image.fill(QColor(0x5A, 0x6E, 0x82));
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    // From here on every drawControl coordinate is in logical pixels.
    painter.scale(scale, scale);
    for (const FormObject &child : skin.children)
        drawControl(painter, child, artDir, scale);
    // Ends painting before the image is saved.
    painter.end();
    if (!image.save(outPath, "PNG")) {
        *error = QStringLiteral("cannot write ") + outPath;
        return false;
    }
    return true;
}

} // namespace artgen
