/*
 * Turns values read from skin form streams into Qt types: colour integers and identifiers into
 * QColor, cursor identifiers into shapes, and numbers, booleans, strings and identifiers into
 * typed optionals that are empty for a value of another kind. SkinFontParts gathers font parts one
 * property at a time and merges them into a QFont through the face fallbacks of SkinFontFamilies.
 * A SkinProperty wraps one property for a control's reader. It shares the object's problem report
 * and its list of pending fonts by reference, so all properties of one object add to the same
 * entries.
 */
#include "shell/ui/SkinValues.h"

#include "core/GraphicPayload.h"
#include "shell/ui/controls/SkinFonts.h"

#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace zel {

namespace {

// One row of the identifier table; value is the integer VclColor decodes, so a name and its number
// give the same colour.
struct NamedColor {
    const char *name;
    qint64 value; // as a stream stores it
};

// High bit that marks a system colour; VclColor takes the low byte of such a value as the index
// into kSystemColors.
constexpr qint64 kSystem = 0x80000000LL;

// Searched front to back by VclColorByName; several names share a value, and no row uses system
// index 25, which kSystemColors leaves without a colour.
constexpr std::array kNamedColors = {
    NamedColor{"clBlack", 0x000000},
    NamedColor{"clMaroon", 0x000080},
    NamedColor{"clGreen", 0x008000},
    NamedColor{"clOlive", 0x008080},
    NamedColor{"clNavy", 0x800000},
    NamedColor{"clPurple", 0x800080},
    NamedColor{"clTeal", 0x808000},
    NamedColor{"clGray", 0x808080},
    NamedColor{"clSilver", 0xC0C0C0},
    NamedColor{"clRed", 0x0000FF},
    NamedColor{"clLime", 0x00FF00},
    NamedColor{"clYellow", 0x00FFFF},
    NamedColor{"clBlue", 0xFF0000},
    NamedColor{"clFuchsia", 0xFF00FF},
    NamedColor{"clAqua", 0xFFFF00},
    NamedColor{"clLtGray", 0xC0C0C0},
    NamedColor{"clDkGray", 0x808080},
    NamedColor{"clWhite", 0xFFFFFF},
    NamedColor{"clMoneyGreen", 0xC0DCC0},
    NamedColor{"clSkyBlue", 0xF0CAA6},
    NamedColor{"clCream", 0xF0FBFF},
    NamedColor{"clMedGray", 0xA4A0A0},
    NamedColor{"clNone", 0x1FFFFFFF},
    NamedColor{"clDefault", 0x20000000},
    NamedColor{"clScrollBar", kSystem | 0},
    NamedColor{"clBackground", kSystem | 1},
    NamedColor{"clActiveCaption", kSystem | 2},
    NamedColor{"clInactiveCaption", kSystem | 3},
    NamedColor{"clMenu", kSystem | 4},
    NamedColor{"clWindow", kSystem | 5},
    NamedColor{"clWindowFrame", kSystem | 6},
    NamedColor{"clMenuText", kSystem | 7},
    NamedColor{"clWindowText", kSystem | 8},
    NamedColor{"clCaptionText", kSystem | 9},
    NamedColor{"clActiveBorder", kSystem | 10},
    NamedColor{"clInactiveBorder", kSystem | 11},
    NamedColor{"clAppWorkSpace", kSystem | 12},
    NamedColor{"clHighlight", kSystem | 13},
    NamedColor{"clHighlightText", kSystem | 14},
    NamedColor{"clBtnFace", kSystem | 15},
    NamedColor{"clBtnShadow", kSystem | 16},
    NamedColor{"clGrayText", kSystem | 17},
    NamedColor{"clBtnText", kSystem | 18},
    NamedColor{"clInactiveCaptionText", kSystem | 19},
    NamedColor{"clBtnHighlight", kSystem | 20},
    NamedColor{"cl3DDkShadow", kSystem | 21},
    NamedColor{"cl3DLight", kSystem | 22},
    NamedColor{"clInfoText", kSystem | 23},
    NamedColor{"clInfoBk", kSystem | 24},
    NamedColor{"clHotLight", kSystem | 26},
    NamedColor{"clGradientActiveCaption", kSystem | 27},
    NamedColor{"clGradientInactiveCaption", kSystem | 28},
    NamedColor{"clMenuHighlight", kSystem | 29},
    NamedColor{"clMenuBar", kSystem | 30},
};

// The desktop's stock colours (RGB) by system colour index; -1 where the index has none.
constexpr std::array<int, 31> kSystemColors = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, -1,       0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

} // namespace

// An index outside 0..30, or one whose table entry is negative, gives an invalid QColor rather
// than a fallback.
QColor VclSystemColor(int index)
{
    if (index < 0 || index >= int(kSystemColors.size()) || kSystemColors[size_t(index)] < 0)
        return {};
    return QColor::fromRgb(QRgb(kSystemColors[size_t(index)]));
}

// Checks the range first, then the two special values, then the system flag, and finally plain
// RGB. Example: 0x0000FF has 0xFF in its low byte and yields QColor(255, 0, 0); -2147483633 has
// bits 0x8000000F, so it becomes system colour 15.
std::optional<QColor> VclColor(qint64 color)
{
    // Streams write system colours as negative 32-bit integers.
    const quint32 bits = quint32(color);
    // Accepts both spellings of one 32-bit pattern, the signed one a stream writes and its
    // unsigned twin; anything wider is rejected before the truncated bits are used.
    if (color < std::numeric_limits<qint32>::min() || color > std::numeric_limits<quint32>::max())
        return std::nullopt;
    // None and default map to an invalid QColor, which ApplyBackground reads as leaving the
    // control alone.
    if (bits == 0x1FFFFFFF || bits == 0x20000000)
        return QColor();
    // Only the low byte picks the index; an index without a colour makes the whole value unusable.
    if ((bits & 0xFF000000) == 0x80000000) {
        const QColor system = VclSystemColor(int(bits & 0xFF));
        if (!system.isValid())
            return std::nullopt;
        return system;
    }
    // Any other high byte, such as 0x01000000, is refused.
    if (bits & 0xFF000000)
        return std::nullopt;
    // The bytes run blue, green, red from high to low, so they are swapped into QColor's red,
    // green, blue order.
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

std::optional<QColor> VclColorByName(QStringView ident)
{
    // Case-insensitive; the first matching row wins.
    for (const NamedColor &named : kNamedColors) {
        if (ident.compare(QLatin1StringView(named.name), Qt::CaseInsensitive) == 0)
            return VclColor(named.value);
    }
    return std::nullopt;
}

std::optional<QColor> VclColorFromValue(const FormValue &value)
{
    if (value.isInteger())
        return VclColor(value.integer);
    if (value.type == FormValue::Type::Ident)
        return VclColorByName(value.text);
    return std::nullopt;
}

std::optional<Qt::CursorShape> VclCursorByName(QStringView ident)
{
    // Built once, on the first call; identifiers not listed give nullopt.
    static const QList<std::pair<QString, Qt::CursorShape>> cursors = {
        {QStringLiteral("crDefault"), Qt::ArrowCursor},
        {QStringLiteral("crArrow"), Qt::ArrowCursor},
        {QStringLiteral("crHandPoint"), Qt::PointingHandCursor},
        {QStringLiteral("crIBeam"), Qt::IBeamCursor},
        {QStringLiteral("crHourGlass"), Qt::WaitCursor},
        {QStringLiteral("crCross"), Qt::CrossCursor},
        {QStringLiteral("crSizeAll"), Qt::SizeAllCursor},
        {QStringLiteral("crNo"), Qt::ForbiddenCursor},
    };
    for (const auto &[name, shape] : cursors) {
        if (ident.compare(name, Qt::CaseInsensitive) == 0)
            return shape;
    }
    return std::nullopt;
}

std::optional<qint64> FormInteger(const FormValue &value)
{
    if (value.isInteger())
        return value.integer;
    // A real number is rounded half away from zero by llround, so 2.5 gives 3 and -2.5 gives -3.
    // Infinite or NaN values, and magnitudes of 9e15 or more, are refused, which keeps the result
    // inside qint64.
    if (value.isNumber() && std::isfinite(value.toDouble()) && std::abs(value.toDouble()) < 9.0e15)
        return qint64(std::llround(value.toDouble()));
    return std::nullopt;
}

std::optional<bool> FormBoolean(const FormValue &value)
{
    if (value.type == FormValue::Type::True)
        return true;
    if (value.type == FormValue::Type::False)
        return false;
    return std::nullopt;
}

std::optional<QString> FormText(const FormValue &value)
{
    switch (value.type) {
    case FormValue::Type::String:
    case FormValue::Type::LString:
    case FormValue::Type::WString:
    case FormValue::Type::Utf8String:
        return value.text;
    default:
        return std::nullopt;
    }
}

std::optional<QString> FormIdent(const FormValue &value)
{
    if (value.type == FormValue::Type::Ident)
        return value.text;
    return std::nullopt;
}

void ApplyPictureDensity(QImage &picture)
{
    constexpr double kStandard = 96 / 0.0254; // dots per metre at 96 dpi
    // A 192-dpi file stores about 7559 dots per metre, so ratio is 7559 / 3779.53, about 1.99998,
    // which is within 0.01 of 2. Both axes must match the same scale; otherwise the ratio is left
    // untouched.
    const double ratio = picture.dotsPerMeterX() / kStandard;
    for (const int scale : {2, 3}) {
        if (std::abs(ratio - scale) < 0.01 && std::abs(picture.dotsPerMeterY() / kStandard - scale) < 0.01) {
            picture.setDevicePixelRatio(scale);
            return;
        }
    }
}

int ClampSkinValue(const QString &what, qint64 value, int low, int high,
                   const std::function<void(const QString &problem)> &report)
{
    // In range: returned as is, with no report.
    if (value >= low && value <= high)
        return int(value);
    // Example: value -5 in [0, 4096] gives 0 and reports "Width -5 out of range, 0 used" when what
    // is Width.
    const int used = int(std::clamp<qint64>(value, low, high));
    report(QStringLiteral("%1 %2 out of range, %3 used").arg(what).arg(value).arg(used));
    return used;
}

// Part names match without regard to case. Returns Applied after storing the part, BadValue for a
// value of the wrong kind (the part stays unchanged), and Unknown for a name it does not handle.
SkinOutcome SkinFontParts::read(const QString &part, const FormValue &value)
{
    auto is = [&](const char *partName) {
        return part.compare(QLatin1StringView(partName), Qt::CaseInsensitive) == 0;
    };
    if (is("Name")) {
        const auto text = FormText(value);
        if (!text)
            return SkinOutcome::BadValue;
        name = *text;
    } else if (is("Height") || is("Size")) {
        // Size and Height exclude each other: the one read stores the number and the other is
        // reset, so whichever came last decides how mergedInto sizes the font.
        const auto number = FormInteger(value);
        if (!number)
            return SkinOutcome::BadValue;
        (is("Size") ? points : pixels) = *number;
        (is("Size") ? pixels : points).reset();
    } else if (is("Color")) {
        const auto wanted = VclColorFromValue(value);
        if (!wanted)
            return SkinOutcome::BadValue;
        color = *wanted;
    } else if (is("Style")) {
        // Only a set value is accepted; its members are kept as given and matched later by
        // mergedInto.
        if (value.type != FormValue::Type::Set)
            return SkinOutcome::BadValue;
        style = value.set;
    } else if (!is("Charset") && !is("Pitch")) {
        // The character set and pitch pick a Windows face; the families' fallbacks cover both.
        return SkinOutcome::Unknown;
    }
    return SkinOutcome::Applied;
}

QFont SkinFontParts::mergedInto(QFont font) const
{
    // A face with no installed family leaves the incoming font's families unchanged.
    if (name) {
        const QStringList families = SkinFontFamilies(*name);
        if (!families.isEmpty())
            font.setFamilies(families);
    }
    // Points win over pixels. Sizes are clamped, points to 1..200 and pixel heights by magnitude
    // to 1..400, so a Height of -13 gives a 13-pixel font.
    if (points)
        font.setPointSize(int(std::clamp<qint64>(*points, 1, 200)));
    else if (pixels)
        font.setPixelSize(int(std::clamp<qint64>(std::abs(*pixels), 1, 400)));
    // Once a style is given, every flag is set or cleared, so an empty set turns off any bold,
    // italic, underline or strike-out the incoming font had.
    if (style) {
        auto has = [&](const char *flag) {
            return style->contains(QLatin1StringView(flag), Qt::CaseInsensitive);
        };
        font.setBold(has("fsBold"));
        font.setItalic(has("fsItalic"));
        font.setUnderline(has("fsUnderline"));
        font.setStrikeOut(has("fsStrikeOut"));
    }
    return font;
}

// Keeps references to the property and to the pending-font list, so both must outlive this
// wrapper.
SkinProperty::SkinProperty(const FormProperty &property, Report report, QList<SkinPendingFont> &pendingFonts)
    : m_property(property), m_report(std::move(report)), m_pendingFonts(pendingFonts)
{}

bool SkinProperty::is(const char *name) const
{
    return m_property.name.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0;
}

bool SkinProperty::startsWith(const char *prefix) const
{
    return m_property.name.startsWith(QLatin1StringView(prefix), Qt::CaseInsensitive);
}

std::optional<QByteArray> SkinProperty::pictureFile() const
{
    if (value().type != FormValue::Type::Binary)
        return std::nullopt;
    const std::optional<GraphicPayload> payload = DecodeGraphicPayload(value().binary);
    // A binary value that does not decode gives an empty array, not nullopt; nullopt is kept for a
    // value that is not binary.
    return payload ? payload->file : QByteArray();
}

std::optional<QImage> SkinProperty::picture() const
{
    if (value().type != FormValue::Type::Binary)
        return std::nullopt;
    const std::optional<GraphicPayload> payload = DecodeGraphicPayload(value().binary);
    const QByteArray file = payload ? payload->file : QByteArray();
    QImage picture;
    // A decoded file that fails to load is reported here; an empty file is not loaded at all and
    // leaves a null image.
    if (!file.isEmpty() && !picture.loadFromData(file))
        reportUnreadablePicture();
    ApplyPictureDensity(picture);
    // Undecodable non-empty data is reported here instead; the two checks exclude each other, so a
    // picture is reported at most once.
    if (!payload && !value().binary.isEmpty())
        reportUnreadablePicture();
    return picture;
}

void SkinProperty::reportUnreadablePicture() const
{
    problem(QStringLiteral("picture %1 could not be read").arg(name()));
}

int SkinProperty::clamp(qint64 value, int low, int high) const
{
    return ClampSkinValue(name(), value, low, high, m_report);
}

// Entries are matched by exact, case-sensitive name. The first call for a name fixes its apply;
// later calls return the same parts and drop their own apply.
SkinFontParts &SkinProperty::pendingFont(const QString &fontName,
                                         std::function<void(const SkinFontParts &)> apply) const
{
    for (SkinPendingFont &font : m_pendingFonts) {
        if (font.name == fontName)
            return font.parts;
    }
    m_pendingFonts.append({fontName, {}, std::move(apply)});
    // The returned reference points into the list, so it is only good until the next append to
    // that list.
    return m_pendingFonts.last().parts;
}

void SetPaletteColors(QWidget *control, std::initializer_list<QPalette::ColorRole> roles, const QColor &color)
{
    // Each pass reads the current palette, changes one role and sets the palette back.
    for (const QPalette::ColorRole role : roles) {
        QPalette colours = control->palette();
        colours.setColor(role, color);
        control->setPalette(colours);
    }
}

} // namespace zel
