#include "shell/ui/SkinBuilder.h"

#include "core/GraphicPayload.h"
#include "shell/ui/ControlFactory.h"
#include "shell/ui/SkinValues.h"
#include "shell/ui/controls/SkinFonts.h"
#include "shell/ui/controls/TuCombobox.h"
#include "shell/ui/controls/TuEdit.h"
#include "shell/ui/controls/TuForm.h"
#include "shell/ui/controls/TuImage.h"
#include "shell/ui/controls/TuImageButton.h"
#include "shell/ui/controls/TuLable.h"
#include "shell/ui/controls/TuMemoryPwCheckBox.h"
#include "shell/ui/controls/TuPhoneBtn.h"
#include "shell/ui/controls/TuProgressBar.h"
#include "shell/ui/controls/TuSwitch.h"
#include "shell/ui/controls/TuTreeView.h"
#include "shell/ui/controls/TuWebBrowser.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>
#include <memory>
#include <optional>

namespace zel {

namespace {

const char *const kTagProperty = "zelSkinTag";
const char *const kHintProperty = "zelSkinHint";

// Properties a skin may carry that mean nothing here: designer bookkeeping, inheritance
// switches and looks the control classes fix themselves.
const QStringList &PropertiesWithoutEffect()
{
    static const QStringList names = {
        QStringLiteral("ExplicitLeft"),   QStringLiteral("ExplicitTop"),
        QStringLiteral("ExplicitWidth"),  QStringLiteral("ExplicitHeight"),
        QStringLiteral("PixelsPerInch"),  QStringLiteral("TextHeight"),
        QStringLiteral("OldCreateOrder"), QStringLiteral("DesignSize"),
        QStringLiteral("ParentFont"),     QStringLiteral("ParentColor"),
        QStringLiteral("ParentShowHint"), QStringLiteral("ParentBackground"),
        QStringLiteral("ParentCtl3D"),    QStringLiteral("ParentDoubleBuffered"),
        QStringLiteral("DoubleBuffered"), QStringLiteral("AutoSize"),
        QStringLiteral("HelpContext"),    QStringLiteral("HelpType"),
        QStringLiteral("HelpKeyword"),    QStringLiteral("AlignWithMargins"),
        QStringLiteral("Anchors"),        QStringLiteral("BevelInner"),
        QStringLiteral("BevelOuter"),     QStringLiteral("BevelKind"),
        QStringLiteral("BevelWidth"),     QStringLiteral("ImeName"),
        QStringLiteral("Style"),          QStringLiteral("ItemHeight"),
        QStringLiteral("ReadOnly"),       QStringLiteral("HideSelection"),
        QStringLiteral("ShowRoot"),       QStringLiteral("ShowLines"),
        QStringLiteral("Indent"),         QStringLiteral("BorderIcons"),
        QStringLiteral("FormStyle"),      QStringLiteral("Scaled"),
        QStringLiteral("Colors"),         QStringLiteral("ShowAccelChar"),
    };
    return names;
}

bool IsWithoutEffect(const QString &name)
{
    if (PropertiesWithoutEffect().contains(name, Qt::CaseInsensitive))
        return true;
    return name.startsWith(QLatin1StringView("Margins."), Qt::CaseInsensitive)
           || name.startsWith(QLatin1StringView("Colors."), Qt::CaseInsensitive);
}

struct FontSpec {
    std::optional<QString> name;
    std::optional<qint64> points; // Size
    std::optional<qint64> pixels; // Height: negative is the character height
    std::optional<QStringList> style;
    std::optional<QColor> color;
    bool isSet() const { return name || points || pixels || style || color; }
};

// What an object's properties ask for once they have all been read.
struct Pending {
    std::optional<qint64> left, top, width, height, clientWidth, clientHeight;
    FontSpec font;
    FontSpec helpTextFont;
    std::optional<QString> hint;
    bool showHint = false;
    bool opaque = false; // Transparent = False on a label
    std::optional<QString> align;
    std::optional<qint64> tabOrder;
};

enum class Outcome { Applied, Unknown, BadValue };

struct Aligned {
    QWidget *widget;
    QString align;
};

class Builder {
public:
    Builder(SkinBuildResult &result, const QString &formName) : m_result(result), m_formName(formName) {}

    Pending applyObject(const FormObject &object, QWidget *widget, bool isRoot);
    void buildChildren(const FormObject &object, QWidget *parent);

private:
    Outcome apply(const FormObject &object, QWidget *widget, const FormProperty &property, Pending &pending,
                  bool isRoot);
    Outcome applyPicture(const FormObject &object, QWidget *widget, const FormProperty &property);
    void applyGeometry(const FormObject &object, QWidget *widget, const Pending &pending, bool isRoot);
    void applyFont(QWidget *widget, const FontSpec &wanted);
    void applyHelpTextFont(TuEdit *edit, const FontSpec &wanted);
    void alignChildren(QWidget *parent, const QList<Aligned> &aligned);
    int clamp(const FormObject &object, const QString &what, qint64 value, int low, int high);
    void problem(const FormObject &object, const QString &text);

    SkinBuildResult &m_result;
    QString m_formName;
};

void Builder::problem(const FormObject &object, const QString &text)
{
    m_result.problems << QStringLiteral("%1.%2: %3").arg(m_formName, object.name, text);
}

int Builder::clamp(const FormObject &object, const QString &what, qint64 value, int low, int high)
{
    if (value >= low && value <= high)
        return int(value);
    const int used = int(std::clamp<qint64>(value, low, high));
    problem(object, QStringLiteral("%1 %2 out of range, %3 used").arg(what).arg(value).arg(used));
    return used;
}

void SetColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette colours = widget->palette();
    colours.setColor(role, color);
    widget->setPalette(colours);
}

Outcome SetBackground(QWidget *widget, const QColor &color, bool isRoot)
{
    if (!color.isValid())
        return Outcome::Applied;
    if (isRoot || qobject_cast<TuCustomForm *>(widget) || qobject_cast<QCheckBox *>(widget)) {
        SetColor(widget, QPalette::Window, color);
        SetColor(widget, QPalette::Button, color); // what styles fill a check box's label with
        widget->setAutoFillBackground(true);
    } else if (qobject_cast<TuLable *>(widget)) {
        SetColor(widget, QPalette::Window, color); // shown once the label is opaque
    } else if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget)
               || qobject_cast<TuTreeView *>(widget)) {
        SetColor(widget, QPalette::Base, color);
        SetColor(widget, QPalette::Window, color);
        SetColor(widget, QPalette::Button, color); // a list-only combo box is drawn as a button
    } else if (qobject_cast<TuPhoneBtn *>(widget)) {
        SetColor(widget, QPalette::Button, color);
    } else if (auto *toggle = qobject_cast<TuSwitch *>(widget)) {
        toggle->setColor(color);
    } else {
        return Outcome::Unknown;
    }
    return Outcome::Applied;
}

std::optional<Qt::CursorShape> CursorByName(const QString &name)
{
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
    for (const auto &[ident, shape] : cursors) {
        if (name.compare(ident, Qt::CaseInsensitive) == 0)
            return shape;
    }
    return std::nullopt;
}

Outcome ReadFontPart(const QString &part, const FormValue &value, FontSpec &wanted)
{
    auto is = [&](const char *name) {
        return part.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0;
    };
    if (is("Name")) {
        const auto text = FormText(value);
        if (!text)
            return Outcome::BadValue;
        wanted.name = *text;
    } else if (is("Height") || is("Size")) {
        const auto number = FormInteger(value);
        if (!number)
            return Outcome::BadValue;
        (is("Size") ? wanted.points : wanted.pixels) = *number;
        (is("Size") ? wanted.pixels : wanted.points).reset();
    } else if (is("Color")) {
        const auto color = VclColorFromValue(value);
        if (!color)
            return Outcome::BadValue;
        wanted.color = *color;
    } else if (is("Style")) {
        if (value.type != FormValue::Type::Set)
            return Outcome::BadValue;
        wanted.style = value.set;
    } else if (!is("Charset") && !is("Pitch")) {
        // The character set and pitch pick a Windows face; the families' fallbacks cover both.
        return Outcome::Unknown;
    }
    return Outcome::Applied;
}

QFont MergeFont(QFont font, const FontSpec &wanted)
{
    if (wanted.name) {
        const QStringList families = SkinFontFamilies(*wanted.name);
        if (!families.isEmpty())
            font.setFamilies(families);
    }
    if (wanted.points)
        font.setPointSize(int(std::clamp<qint64>(*wanted.points, 1, 200)));
    else if (wanted.pixels)
        font.setPixelSize(int(std::clamp<qint64>(std::abs(*wanted.pixels), 1, 400)));
    if (wanted.style) {
        auto has = [&](const char *flag) {
            return wanted.style->contains(QLatin1StringView(flag), Qt::CaseInsensitive);
        };
        font.setBold(has("fsBold"));
        font.setItalic(has("fsItalic"));
        font.setUnderline(has("fsUnderline"));
        font.setStrikeOut(has("fsStrikeOut"));
    }
    return font;
}

void Builder::applyFont(QWidget *widget, const FontSpec &wanted)
{
    if (wanted.name || wanted.points || wanted.pixels || wanted.style)
        widget->setFont(MergeFont(widget->font(), wanted));
    if (wanted.color && wanted.color->isValid()) {
        QPalette colours = widget->palette();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            colours.setColor(role, *wanted.color);
        widget->setPalette(colours);
    }
}

void Builder::applyHelpTextFont(TuEdit *edit, const FontSpec &wanted)
{
    edit->SetHelpTextFont(MergeFont(edit->helpTextFont(), wanted));
    if (wanted.color && wanted.color->isValid())
        edit->setHelpTextColor(*wanted.color);
}

Outcome Builder::applyPicture(const FormObject &object, QWidget *widget, const FormProperty &property)
{
    const QString &name = property.name;
    auto is = [&](const char *n) { return name.compare(QLatin1StringView(n), Qt::CaseInsensitive) == 0; };
    auto *button = qobject_cast<TuImageButton *>(widget);
    auto *image = qobject_cast<TuImage *>(widget);
    auto *combo = qobject_cast<DropButtonCombobox *>(widget);
    std::optional<TuImageButton::PictureState> state;
    if (button && is("Picture.Data"))
        state = TuImageButton::PictureState::Normal;
    else if (button && is("PictureHot.Data"))
        state = TuImageButton::PictureState::Hot;
    else if (button && is("PictureDown.Data"))
        state = TuImageButton::PictureState::Down;
    else if (button && is("PictureDisabled.Data"))
        state = TuImageButton::PictureState::Disabled;
    const bool forImage = image && is("Picture.Data");
    const bool forCombo = combo && is("ButtonPicture.Data");
    if (!state && !forImage && !forCombo)
        return Outcome::Unknown;
    if (property.value.type != FormValue::Type::Binary)
        return Outcome::BadValue;

    const std::optional<GraphicPayload> payload = DecodeGraphicPayload(property.value.binary);
    const QByteArray file = payload ? payload->file : QByteArray();
    if (forImage) {
        if (!file.isEmpty() && !image->loadPicture(file))
            problem(object, QStringLiteral("picture %1 could not be read").arg(name));
        if (file.isEmpty())
            image->clearPicture();
        return Outcome::Applied;
    }
    QImage picture;
    if (!file.isEmpty() && !picture.loadFromData(file))
        problem(object, QStringLiteral("picture %1 could not be read").arg(name));
    ApplyPictureDensity(picture);
    if (!payload && !property.value.binary.isEmpty())
        problem(object, QStringLiteral("picture %1 could not be read").arg(name));
    if (state)
        button->setPicture(*state, picture);
    else
        combo->setButtonPicture(picture);
    return Outcome::Applied;
}

Outcome Builder::apply(const FormObject &object, QWidget *widget, const FormProperty &property,
                       Pending &pending, bool isRoot)
{
    const QString &name = property.name;
    const FormValue &value = property.value;
    auto is = [&](const char *n) { return name.compare(QLatin1StringView(n), Qt::CaseInsensitive) == 0; };
    auto integer = [&](std::optional<qint64> &slot) {
        const auto number = FormInteger(value);
        if (!number)
            return Outcome::BadValue;
        slot = *number;
        return Outcome::Applied;
    };

    if (is("Left"))
        return integer(pending.left);
    if (is("Top"))
        return integer(pending.top);
    if (is("Width"))
        return integer(pending.width);
    if (is("Height"))
        return integer(pending.height);
    if (isRoot && is("ClientWidth"))
        return integer(pending.clientWidth);
    if (isRoot && is("ClientHeight"))
        return integer(pending.clientHeight);
    if (name.startsWith(QLatin1StringView("Font."), Qt::CaseInsensitive))
        return ReadFontPart(name.mid(5), value, pending.font);
    if (name.startsWith(QLatin1StringView("HelpTextFont."), Qt::CaseInsensitive)) {
        if (!qobject_cast<TuEdit *>(widget))
            return Outcome::Unknown;
        return ReadFontPart(name.mid(13), value, pending.helpTextFont);
    }
    if (name.endsWith(QLatin1StringView(".Data"), Qt::CaseInsensitive))
        return applyPicture(object, widget, property);
    if (IsWithoutEffect(name) || (isRoot && is("Position")))
        return Outcome::Applied;

    const auto text = FormText(value);
    const auto flag = FormBoolean(value);
    const auto ident = FormIdent(value);
    const auto number = FormInteger(value);

    if (is("Caption")) {
        if (!text)
            return Outcome::BadValue;
        if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(*text);
        else if (auto *button = qobject_cast<QAbstractButton *>(widget);
                 button && !qobject_cast<TuSwitch *>(widget))
            button->setText(*text);
        else if (isRoot || qobject_cast<TuCustomForm *>(widget))
            widget->setWindowTitle(*text);
        else
            return Outcome::Unknown;
        return Outcome::Applied;
    }
    if (is("Text")) {
        if (!text)
            return Outcome::BadValue;
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->setText(*text);
        else if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->isEditable())
            combo->setEditText(*text);
        else if (combo)
            combo->setPlaceholderText(*text);
        else
            return Outcome::Unknown;
        return Outcome::Applied;
    }
    if (is("Color")) {
        const auto color = VclColorFromValue(value);
        if (!color)
            return Outcome::BadValue;
        return SetBackground(widget, *color, isRoot);
    }
    if (is("Hint")) {
        if (!text)
            return Outcome::BadValue;
        pending.hint = *text;
        return Outcome::Applied;
    }
    if (is("ShowHint") || is("Visible") || is("Enabled") || is("TabStop") || is("Ctl3D") || is("Transparent")
        || is("Stretch") || is("Center") || is("Proportional") || is("WordWrap") || is("checked")) {
        if (!flag)
            return Outcome::BadValue;
        if (is("ShowHint"))
            pending.showHint = *flag;
        else if (is("Visible")) {
            // The window shows the form itself once the skin is in.
            if (!isRoot)
                widget->setVisible(*flag);
        } else if (is("Enabled"))
            widget->setEnabled(*flag);
        else if (is("TabStop"))
            widget->setFocusPolicy(*flag ? Qt::StrongFocus : Qt::NoFocus);
        else if (is("Ctl3D")) {
            if (auto *edit = qobject_cast<TuEdit *>(widget))
                edit->setCtl3D(*flag);
            else if (auto *combo = qobject_cast<DropButtonCombobox *>(widget))
                combo->setCtl3D(*flag);
        } else if (is("Transparent")) {
            if (auto *bar = qobject_cast<TuProgressBar *>(widget))
                bar->setTransparent(*flag);
            else if (qobject_cast<TuLable *>(widget))
                pending.opaque = !*flag;
            else if (!qobject_cast<TuImage *>(widget))
                return Outcome::Unknown;
        } else if (auto *image = qobject_cast<TuImage *>(widget); image && is("Stretch"))
            image->setStretch(*flag);
        else if (image && is("Center"))
            image->setCenter(*flag);
        else if (image && is("Proportional"))
            image->setProportional(*flag);
        else if (auto *label = qobject_cast<QLabel *>(widget); label && is("WordWrap"))
            label->setWordWrap(*flag);
        else if (auto *box = qobject_cast<QCheckBox *>(widget); box && is("checked"))
            box->setChecked(*flag);
        else
            return Outcome::Unknown;
        return Outcome::Applied;
    }
    if (is("TabOrder"))
        return number ? (pending.tabOrder = *number, Outcome::Applied) : Outcome::BadValue;
    if (is("Tag"))
        return number ? (SetSkinTag(widget, *number), Outcome::Applied) : Outcome::BadValue;
    if (is("Align"))
        return ident ? (pending.align = *ident, Outcome::Applied) : Outcome::BadValue;
    if (is("Cursor")) {
        const auto shape = ident ? CursorByName(*ident) : std::nullopt;
        if (!shape)
            return Outcome::BadValue;
        widget->setCursor(*shape);
        return Outcome::Applied;
    }
    if (is("BorderStyle")) {
        if (!ident)
            return Outcome::BadValue;
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->setFrame(ident->compare(QLatin1StringView("bsNone"), Qt::CaseInsensitive) != 0);
        return Outcome::Applied;
    }
    if (isRoot && is("TransparentColor")) {
        if (!flag)
            return Outcome::BadValue;
        m_result.transparentColor = *flag;
        return Outcome::Applied;
    }
    if (isRoot && is("TransparentColorValue")) {
        const auto color = VclColorFromValue(value);
        if (!color)
            return Outcome::BadValue;
        m_result.transparentColorValue = *color;
        return Outcome::Applied;
    }
    if (auto *edit = qobject_cast<TuEdit *>(widget)) {
        if (is("HelpText")) {
            if (!text)
                return Outcome::BadValue;
            edit->SetHelpText(*text);
            return Outcome::Applied;
        }
        if (is("MaxLength")) {
            if (!number)
                return Outcome::BadValue;
            // 0 means no limit.
            edit->setMaxLength(*number > 0 && *number < 32767 ? int(*number) : 32767);
            return Outcome::Applied;
        }
    }
    if (auto *button = qobject_cast<TuURLButton *>(widget)) {
        if (is("URL")) {
            if (!text)
                return Outcome::BadValue;
            button->setURL(*text);
            return Outcome::Applied;
        }
        if (is("URLKind")) {
            static const QStringList kinds = {QStringLiteral("ukCustom"), QStringLiteral("ukHomePage"),
                                              QStringLiteral("ukPayPage"), QStringLiteral("ukContactPage")};
            const qsizetype kind = ident ? kinds.indexOf(*ident) : -1;
            if (kind < 0)
                return Outcome::BadValue;
            button->setURLKind(TuURLKind(kind));
            return Outcome::Applied;
        }
    }
    if (auto *browser = qobject_cast<TuWebBrowser *>(widget); browser && is("OpenUrl")) {
        if (!text)
            return Outcome::BadValue;
        browser->setOpenUrl(*text);
        return Outcome::Applied;
    }
    if (auto *bar = qobject_cast<TuProgressBar *>(widget)) {
        if (is("BackgroundColor")) {
            const auto color = VclColorFromValue(value);
            if (!color)
                return Outcome::BadValue;
            bar->setBackgroundColor(*color);
            return Outcome::Applied;
        }
        if (is("Position") || is("Min") || is("Max")) {
            if (!number)
                return Outcome::BadValue;
            const int v = int(std::clamp<qint64>(*number, 0, std::numeric_limits<int>::max()));
            if (is("Min"))
                bar->setMinimum(v);
            else if (is("Max"))
                bar->setMaximum(v);
            else
                bar->setValue(v);
            return Outcome::Applied;
        }
    }
    if (auto *toggle = qobject_cast<TuSwitch *>(widget)) {
        if (is("State")) {
            if (!ident || (*ident != QLatin1StringView("tssOn") && *ident != QLatin1StringView("tssOff")))
                return Outcome::BadValue;
            toggle->setState(*ident == QLatin1StringView("tssOn") ? TuSwitch::tssOn : TuSwitch::tssOff);
            return Outcome::Applied;
        }
        if (is("StateCaptions.CaptionOn") || is("StateCaptions.CaptionOff")) {
            if (!text)
                return Outcome::BadValue;
            is("StateCaptions.CaptionOn") ? toggle->setCaptionOn(*text) : toggle->setCaptionOff(*text);
            return Outcome::Applied;
        }
        if (is("SwitchWidth") || is("SwitchHeight") || is("ThumbWidth")) {
            if (!number)
                return Outcome::BadValue;
            const int size = clamp(object, name, *number, 0, kMaxSkinExtent);
            if (is("SwitchWidth"))
                toggle->setSwitchWidth(size);
            else if (is("SwitchHeight"))
                toggle->setSwitchHeight(size);
            else
                toggle->setThumbWidth(size);
            return Outcome::Applied;
        }
        if (is("ThumbColor") || is("FrameColor")) {
            const auto color = VclColorFromValue(value);
            if (!color)
                return Outcome::BadValue;
            is("ThumbColor") ? toggle->setThumbColor(*color) : toggle->setFrameColor(*color);
            return Outcome::Applied;
        }
    }
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        if (is("Items.Strings")) {
            if (value.type != FormValue::Type::List)
                return Outcome::BadValue;
            for (const FormValue &item : value.list) {
                if (const auto itemText = FormText(item))
                    combo->addItem(*itemText);
            }
            return Outcome::Applied;
        }
        if (is("ItemIndex")) {
            if (!number)
                return Outcome::BadValue;
            combo->setCurrentIndex(*number >= 0 && *number < combo->count() ? int(*number) : -1);
            return Outcome::Applied;
        }
    }
    if (auto *label = qobject_cast<QLabel *>(widget); label && (is("Alignment") || is("Layout"))) {
        if (!ident)
            return Outcome::BadValue;
        const Qt::Alignment current = label->alignment();
        Qt::Alignment horizontal = current & Qt::AlignHorizontal_Mask;
        Qt::Alignment vertical = current & Qt::AlignVertical_Mask;
        if (*ident == QLatin1StringView("taLeftJustify"))
            horizontal = Qt::AlignLeft;
        else if (*ident == QLatin1StringView("taRightJustify"))
            horizontal = Qt::AlignRight;
        else if (*ident == QLatin1StringView("taCenter"))
            horizontal = Qt::AlignHCenter;
        else if (*ident == QLatin1StringView("tlTop"))
            vertical = Qt::AlignTop;
        else if (*ident == QLatin1StringView("tlCenter"))
            vertical = Qt::AlignVCenter;
        else if (*ident == QLatin1StringView("tlBottom"))
            vertical = Qt::AlignBottom;
        else
            return Outcome::BadValue;
        label->setAlignment(horizontal | vertical);
        return Outcome::Applied;
    }
    return Outcome::Unknown;
}

void Builder::applyGeometry(const FormObject &object, QWidget *widget, const Pending &pending, bool isRoot)
{
    const QRect current =
        isRoot && widget->isWindow() ? QRect(widget->pos(), widget->size()) : widget->geometry();
    const int left =
        pending.left ? clamp(object, QStringLiteral("Left"), *pending.left, -kMaxSkinOffset, kMaxSkinOffset)
                     : current.left();
    const int top = pending.top
                        ? clamp(object, QStringLiteral("Top"), *pending.top, -kMaxSkinOffset, kMaxSkinOffset)
                        : current.top();
    std::optional<qint64> width = isRoot && pending.clientWidth ? pending.clientWidth : pending.width;
    std::optional<qint64> height = isRoot && pending.clientHeight ? pending.clientHeight : pending.height;
    const int w = width ? clamp(object, QStringLiteral("Width"), *width, 0, kMaxSkinExtent) : current.width();
    const int h =
        height ? clamp(object, QStringLiteral("Height"), *height, 0, kMaxSkinExtent) : current.height();
    widget->move(left, top);
    widget->resize(w, h);
}

Pending Builder::applyObject(const FormObject &object, QWidget *widget, bool isRoot)
{
    Pending pending;
    for (const FormProperty &property : object.properties) {
        switch (apply(object, widget, property, pending, isRoot)) {
        case Outcome::Applied:
            break;
        case Outcome::Unknown:
            problem(object, QStringLiteral("unknown property %1 skipped").arg(property.name));
            break;
        case Outcome::BadValue:
            problem(object, QStringLiteral("property %1 has a value that cannot be used").arg(property.name));
            break;
        }
    }
    applyGeometry(object, widget, pending, isRoot);
    applyFont(widget, pending.font);
    if (auto *edit = qobject_cast<TuEdit *>(widget); edit && pending.helpTextFont.isSet())
        applyHelpTextFont(edit, pending.helpTextFont);
    if (pending.opaque)
        widget->setAutoFillBackground(true);
    if (pending.hint) {
        SetSkinHint(widget, *pending.hint);
        if (pending.showHint)
            widget->setToolTip(*pending.hint);
    }
    return pending;
}

void Builder::alignChildren(QWidget *parent, const QList<Aligned> &aligned)
{
    QRect free = parent->rect();
    for (const Aligned &entry : aligned) {
        QWidget *w = entry.widget;
        const QString &align = entry.align;
        if (align == QLatin1StringView("alTop")) {
            w->setGeometry(free.left(), free.top(), free.width(), w->height());
            free.setTop(free.top() + w->height());
        } else if (align == QLatin1StringView("alBottom")) {
            w->setGeometry(free.left(), free.bottom() + 1 - w->height(), free.width(), w->height());
            free.setBottom(free.bottom() - w->height());
        } else if (align == QLatin1StringView("alLeft")) {
            w->setGeometry(free.left(), free.top(), w->width(), free.height());
            free.setLeft(free.left() + w->width());
        } else if (align == QLatin1StringView("alRight")) {
            w->setGeometry(free.right() + 1 - w->width(), free.top(), w->width(), free.height());
            free.setRight(free.right() - w->width());
        } else if (align == QLatin1StringView("alClient")) {
            w->setGeometry(free);
        }
    }
}

void Builder::buildChildren(const FormObject &object, QWidget *parent)
{
    QList<Aligned> aligned;
    QList<std::pair<qint64, QWidget *>> tabOrder;
    for (const FormObject &child : object.children) {
        QWidget *widget = nullptr;
        try {
            widget = CreateControl(child.className, parent, m_formName, child.name);
        } catch (const UnknownControlClass &error) {
            m_result.problems << QStringLiteral("%1; skipped").arg(error.message());
            m_result.unknownClasses << error.className();
            continue;
        }
        m_result.controls.append(SkinControl{child.className, child.name, widget});
        const Pending pending = applyObject(child, widget, false);
        if (pending.align && *pending.align != QLatin1StringView("alNone")) {
            static const QStringList simple = {QStringLiteral("alTop"), QStringLiteral("alBottom"),
                                               QStringLiteral("alLeft"), QStringLiteral("alRight"),
                                               QStringLiteral("alClient")};
            if (simple.contains(*pending.align))
                aligned.append({widget, *pending.align});
            else
                problem(child, QStringLiteral("alignment %1 not applied").arg(*pending.align));
        }
        if (pending.tabOrder)
            tabOrder.append({*pending.tabOrder, widget});
        buildChildren(child, widget);
    }
    alignChildren(parent, aligned);
    std::stable_sort(tabOrder.begin(), tabOrder.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
}

} // namespace

QWidget *SkinBuildResult::control(const QString &name) const
{
    for (const SkinControl &entry : controls) {
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return entry.widget;
    }
    return nullptr;
}

SkinBuildResult BuildSkin(const FormObject &root, QWidget *form)
{
    SkinBuildResult result;
    Builder builder(result, root.name);
    builder.applyObject(root, form, true);
    // Qt 6.4 does not move a widget that directly follows its window in the focus chain; a
    // placeholder holds that place while the skin's tab order is applied.
    auto placeholder = std::make_unique<QWidget>(form);
    placeholder->setFocusPolicy(Qt::StrongFocus);
    builder.buildChildren(root, form);
    return result;
}

qint64 SkinTag(const QWidget *control)
{
    return control->property(kTagProperty).toLongLong();
}

void SetSkinTag(QWidget *control, qint64 tag)
{
    control->setProperty(kTagProperty, tag);
}

QString SkinHint(const QWidget *control)
{
    return control->property(kHintProperty).toString();
}

void SetSkinHint(QWidget *control, const QString &hint)
{
    control->setProperty(kHintProperty, hint);
}

} // namespace zel
