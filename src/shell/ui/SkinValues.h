#pragma once

#include "core/FormTree.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>

#include <functional>
#include <initializer_list>
#include <optional>

class QWidget;

namespace zel {

// Positions and sizes outside these bounds are clamped.
constexpr int kMaxSkinExtent = 4096;
constexpr int kMaxSkinOffset = 4096;

// A colour as streams store it: 0x00BBGGRR, or 0x80000000 | n for system colour n. Invalid
// QColor for "none" and "default" (0x1FFFFFFF, 0x20000000); nullopt for anything else.
std::optional<QColor> VclColor(qint64 color);

// The same for colour identifiers (clWhite, clBtnFace, ..., case-insensitive).
std::optional<QColor> VclColorByName(QStringView ident);

// A colour property value: an integer or an identifier.
std::optional<QColor> VclColorFromValue(const FormValue &value);

// System colour n as a stock desktop shows it; invalid for an index without a colour.
QColor VclSystemColor(int index);

// A cursor identifier (crDefault, crHandPoint, ..., case-insensitive); nullopt for one without a
// shape here.
std::optional<Qt::CursorShape> VclCursorByName(QStringView ident);

// Value readers for skin properties; nullopt when the value has another type.
std::optional<qint64> FormInteger(const FormValue &value);
std::optional<bool> FormBoolean(const FormValue &value);
std::optional<QString> FormText(const FormValue &value);
std::optional<QString> FormIdent(const FormValue &value);

// Art drawn for high-density displays says so in its file: a picture of 192 (or 288) pixels per
// inch stands for one of 96 and gets a device pixel ratio of 2 (or 3), so it is laid out at
// its 96-dpi size and stays sharp when the display is scaled. Other densities stay at ratio 1.
void ApplyPictureDensity(QImage &picture);

// The value within [low, high]; one outside is reported ("Width 100000 out of range, 4096 used").
int ClampSkinValue(const QString &what, qint64 value, int low, int high,
                   const std::function<void(const QString &problem)> &report);

// What became of one skin property: applied (or without effect here), not a property of the
// control, or a value the control cannot use.
enum class SkinOutcome { Applied, Unknown, BadValue };

// The parts of a font a skin sets one by one (Font.Name, Font.Height, ...); the last of each wins.
struct SkinFontParts {
    std::optional<QString> name;
    std::optional<qint64> points; // Size
    std::optional<qint64> pixels; // Height: negative is the character height
    std::optional<QStringList> style;
    std::optional<QColor> color;

    bool isSet() const { return name || points || pixels || style || color; }
    // Takes one part: Name, Size, Height, Color, Style; Charset and Pitch are without effect.
    SkinOutcome read(const QString &part, const FormValue &value);
    // The font with the face, size and style the parts ask for.
    QFont mergedInto(QFont font) const;
};

// A font a control keeps beside its own (a TuEdit's hint font), waiting for the skin object's
// last property.
struct SkinPendingFont {
    QString name;
    SkinFontParts parts;
    std::function<void(const SkinFontParts &)> apply;
};

// One property of a skin object on its way to its control, as the control's class sees it:
// readers for its value (nullopt for a value of another kind), and the object's problems and
// pending fonts.
class SkinProperty {
public:
    using Report = std::function<void(const QString &problem)>;

    SkinProperty(const FormProperty &property, Report report, QList<SkinPendingFont> &pendingFonts);

    const QString &name() const { return m_property.name; }
    const FormValue &value() const { return m_property.value; }
    // Names compare without regard to case, as skins spell them either way.
    bool is(const char *name) const;
    bool startsWith(const char *prefix) const;

    std::optional<QString> text() const { return FormText(value()); }
    std::optional<bool> flag() const { return FormBoolean(value()); }
    std::optional<qint64> number() const { return FormInteger(value()); }
    std::optional<QString> ident() const { return FormIdent(value()); }
    std::optional<QColor> color() const { return VclColorFromValue(value()); }
    // The image file a picture property holds; empty when it holds none or its data is damaged.
    std::optional<QByteArray> pictureFile() const;
    // The picture at its density; a null image when there is none, or when it cannot be read
    // (reported).
    std::optional<QImage> picture() const;

    // Reports a problem of the object.
    void problem(const QString &text) const { m_report(text); }
    void reportUnreadablePicture() const;
    // The value within [low, high], reported under the property's name when outside.
    int clamp(qint64 value, int low, int high) const;
    // The parts of the control's font of that name read so far; once the object's last property
    // is read, apply gets them (when any was set).
    SkinFontParts &pendingFont(const QString &fontName,
                               std::function<void(const SkinFontParts &)> apply) const;

private:
    const FormProperty &m_property;
    Report m_report;
    QList<SkinPendingFont> &m_pendingFonts;
};

// Applied with the value, BadValue without one.
template <class Value, class Apply> SkinOutcome ApplyValue(const std::optional<Value> &value, Apply apply)
{
    if (!value)
        return SkinOutcome::BadValue;
    apply(*value);
    return SkinOutcome::Applied;
}

// Color, the control's background: clNone and clDefault leave the control as it is.
template <class Apply> SkinOutcome ApplyBackground(const SkinProperty &property, Apply apply)
{
    return ApplyValue(property.color(), [&](const QColor &color) {
        if (color.isValid())
            apply(color);
    });
}

// Sets the colour in each role, one after the other.
void SetPaletteColors(QWidget *control, std::initializer_list<QPalette::ColorRole> roles,
                      const QColor &color);

} // namespace zel
