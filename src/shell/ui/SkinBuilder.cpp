/*
 * Builds a parsed form tree onto Qt widgets: the root object's properties go to the existing form,
 * and each child object becomes a control from the control factory, built recursively under its
 * parent. Each property is either applied at once or recorded in a Pending record, and geometry,
 * fonts and hints are applied only after all of an object's properties are read, so their order in
 * the skin does not matter. Once all children of a parent are built, the aligned ones are laid out
 * in skin order and their tab order is chained. Every skipped class, unknown property or unusable
 * value becomes one "form.component: text" line in the result's problems.
 */
#include "shell/ui/SkinBuilder.h"

#include "shell/ui/ControlFactory.h"
#include "shell/ui/SkinValues.h"
#include "shell/ui/controls/TuForm.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace zel {

namespace {

// Names of the dynamic properties that carry a control's skin Tag and Hint; SkinTag and SkinHint
// read them back.
const char *const kTagProperty = "zelSkinTag";
const char *const kHintProperty = "zelSkinHint";

// Properties a skin may carry that mean nothing here: designer bookkeeping, inheritance
// switches and looks the control classes fix themselves.
bool IsWithoutEffect(const SkinProperty &property)
{
    // Built once on the first call; matched case-insensitively against the property name below.
    static const QStringList names =
        QStringLiteral(
            "ExplicitLeft ExplicitTop ExplicitWidth ExplicitHeight PixelsPerInch TextHeight "
            "OldCreateOrder DesignSize ParentFont ParentColor ParentShowHint ParentBackground "
            "ParentCtl3D ParentDoubleBuffered DoubleBuffered AutoSize HelpContext HelpType HelpKeyword "
            "AlignWithMargins Anchors BevelInner BevelOuter BevelKind BevelWidth ImeName Style "
            "ItemHeight ReadOnly HideSelection ShowRoot ShowLines Indent BorderIcons FormStyle Scaled "
            "Colors ShowAccelChar")
            .split(QLatin1Char(' '));
    return names.contains(property.name(), Qt::CaseInsensitive) || property.startsWith("Margins.")
           || property.startsWith("Colors.");
}

// What an object's properties ask for once they have all been read.
struct Pending {
    // Empty optionals mean the skin did not set the value, so applyGeometry keeps the widget's
    // current one.
    std::optional<qint64> left, top, width, height, clientWidth, clientHeight;
    SkinFontParts font;
    // This list is handed to every SkinProperty of the object, so a class's applier can queue
    // fonts there; applyObject applies them after all properties are read.
    QList<SkinPendingFont> classFonts; // those the control's class keeps beside its own
    std::optional<QString> hint;
    bool showHint = false;
    std::optional<QString> align;
    std::optional<qint64> tabOrder;
};

// The control class's part (ControlClass::apply).
using ApplyOwn = SkinOutcome (*)(QWidget *control, const SkinProperty &property);

struct Aligned {
    QWidget *widget;
    QString align;
};

class Builder {
public:
    // Holds a reference to the result, which must outlive the builder; formName prefixes every
    // problem line.
    Builder(SkinBuildResult &result, const QString &formName) : m_result(result), m_formName(formName) {}

    Pending applyObject(const FormObject &object, QWidget *widget, ApplyOwn applyOwn, bool isRoot);
    void buildChildren(const FormObject &object, QWidget *parent);

private:
    SkinOutcome apply(QWidget *widget, const SkinProperty &property, Pending &pending, ApplyOwn applyOwn,
                      bool isRoot);
    void applyGeometry(const FormObject &object, QWidget *widget, const Pending &pending, bool isRoot);
    void alignChildren(QWidget *parent, const QList<Aligned> &aligned);
    void problem(const FormObject &object, const QString &text);

    SkinBuildResult &m_result;
    QString m_formName;
};

void Builder::problem(const FormObject &object, const QString &text)
{
    m_result.problems << QStringLiteral("%1.%2: %3").arg(m_formName, object.name, text);
}

void ApplyFont(QWidget *widget, const SkinFontParts &wanted)
{
    // The font is replaced only when some part was set; mergedInto keeps the current font's other
    // parts.
    if (wanted.name || wanted.points || wanted.pixels || wanted.style)
        widget->setFont(wanted.mergedInto(widget->font()));
    // The colour goes to the three text roles, so labels, edits and buttons all take it.
    if (wanted.color && wanted.color->isValid()) {
        QPalette colours = widget->palette();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            colours.setColor(role, *wanted.color);
        widget->setPalette(colours);
    }
}

SkinOutcome Builder::apply(QWidget *widget, const SkinProperty &property, Pending &pending, ApplyOwn applyOwn,
                           bool isRoot)
{
    auto integer = [&](std::optional<qint64> &slot) {
        return ApplyValue(property.number(), [&](qint64 number) { slot = number; });
    };
    // Geometry and Font.* are taken before the class applier is asked, so no control class can
    // handle them itself.
    if (property.is("Left"))
        return integer(pending.left);
    if (property.is("Top"))
        return integer(pending.top);
    if (property.is("Width"))
        return integer(pending.width);
    if (property.is("Height"))
        return integer(pending.height);
    // ClientWidth and ClientHeight count only on the form; on a child they fall through to the
    // class applier and the later checks.
    if (isRoot && property.is("ClientWidth"))
        return integer(pending.clientWidth);
    if (isRoot && property.is("ClientHeight"))
        return integer(pending.clientHeight);
    if (property.startsWith("Font."))
        return pending.font.read(property.name().mid(5), property.value());
    // The class applier comes next; anything it does not return Unknown for ends the lookup with
    // its outcome.
    if (const SkinOutcome own = applyOwn(widget, property); own != SkinOutcome::Unknown)
        return own;
    // A picture property the class does not take is reported as unknown rather than passed to
    // PropertyOfOtherClasses.
    if (property.name().endsWith(QLatin1StringView(".Data"), Qt::CaseInsensitive))
        return SkinOutcome::Unknown; // a picture the class does not have
    if (IsWithoutEffect(property) || (isRoot && property.is("Position")))
        return SkinOutcome::Applied;
    if (property.is("Hint"))
        return ApplyValue(property.text(), [&](const QString &hint) { pending.hint = hint; });
    if (property.is("ShowHint"))
        return ApplyValue(property.flag(), [&](bool on) { pending.showHint = on; });
    if (property.is("Visible")) {
        // The window shows the form itself once the skin is in.
        return ApplyValue(property.flag(), [&](bool on) {
            if (!isRoot)
                widget->setVisible(on);
        });
    }
    if (property.is("Enabled"))
        return ApplyValue(property.flag(), [&](bool on) { widget->setEnabled(on); });
    if (property.is("TabStop")) {
        return ApplyValue(property.flag(),
                          [&](bool on) { widget->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus); });
    }
    // Kept for buildChildren, which orders siblings by it after all of them are built.
    if (property.is("TabOrder"))
        return integer(pending.tabOrder);
    if (property.is("Tag"))
        return ApplyValue(property.number(), [&](qint64 tag) { SetSkinTag(widget, tag); });
    if (property.is("Align"))
        return ApplyValue(property.ident(), [&](const QString &align) { pending.align = align; });
    if (property.is("Cursor")) {
        const auto ident = property.ident();
        // An identifier VclCursorByName does not know yields no value, leaving the outcome to
        // ApplyValue.
        return ApplyValue(ident ? VclCursorByName(*ident) : std::nullopt,
                          [&](Qt::CursorShape shape) { widget->setCursor(shape); });
    }
    if (isRoot && property.is("TransparentColor"))
        return ApplyValue(property.flag(), [&](bool on) { m_result.transparentColor = on; });
    if (isRoot && property.is("TransparentColorValue")) {
        return ApplyValue(property.color(),
                          [&](const QColor &color) { m_result.transparentColorValue = color; });
    }
    // Everything not handled above gets the outcome that PropertyOfOtherClasses gives.
    return PropertyOfOtherClasses(property);
}

void Builder::applyGeometry(const FormObject &object, QWidget *widget, const Pending &pending, bool isRoot)
{
    // Values outside the range are clamped by ClampSkinValue, which reports each adjustment as a
    // problem of this object.
    auto clamp = [&](const char *what, qint64 value, int low, int high) {
        return ClampSkinValue(QLatin1StringView(what), value, low, high,
                              [&](const QString &text) { problem(object, text); });
    };
    const QRect current =
        isRoot && widget->isWindow() ? QRect(widget->pos(), widget->size()) : widget->geometry();
    const int left =
        pending.left ? clamp("Left", *pending.left, -kMaxSkinOffset, kMaxSkinOffset) : current.left();
    const int top = pending.top ? clamp("Top", *pending.top, -kMaxSkinOffset, kMaxSkinOffset) : current.top();
    // On the form, ClientWidth wins over Width: a form with Width 800 and ClientWidth 784 gets
    // 784.
    std::optional<qint64> width = isRoot && pending.clientWidth ? pending.clientWidth : pending.width;
    std::optional<qint64> height = isRoot && pending.clientHeight ? pending.clientHeight : pending.height;
    const int w = width ? clamp("Width", *width, 0, kMaxSkinExtent) : current.width();
    const int h = height ? clamp("Height", *height, 0, kMaxSkinExtent) : current.height();
    // Each coordinate the skin did not set keeps the widget's current value.
    widget->move(left, top);
    widget->resize(w, h);
}

Pending Builder::applyObject(const FormObject &object, QWidget *widget, ApplyOwn applyOwn, bool isRoot)
{
    Pending pending;
    // Problems found while a property's value is parsed are reported under this object's name.
    const SkinProperty::Report report = [&](const QString &text) { problem(object, text); };
    for (const FormProperty &property : object.properties) {
        switch (
            apply(widget, SkinProperty(property, report, pending.classFonts), pending, applyOwn, isRoot)) {
        case SkinOutcome::Applied:
            break;
        case SkinOutcome::Unknown:
            problem(object, QStringLiteral("unknown property %1 skipped").arg(property.name));
            break;
        case SkinOutcome::BadValue:
            problem(object, QStringLiteral("property %1 has a value that cannot be used").arg(property.name));
            break;
        }
    }
    // Geometry is applied after the loop, so Left, Top, Width and Height take effect together
    // whatever their order.
    applyGeometry(object, widget, pending, isRoot);
    ApplyFont(widget, pending.font);
    for (const SkinPendingFont &font : pending.classFonts) {
        // A queued font with no part set leaves its target unchanged.
        if (font.parts.isSet())
            font.apply(font.parts);
    }
    // The hint is always stored for SkinHint; it becomes a tooltip only when ShowHint was true, in
    // whichever order the two came.
    if (pending.hint) {
        SetSkinHint(widget, *pending.hint);
        if (pending.showHint)
            widget->setToolTip(*pending.hint);
    }
    // buildChildren reads align and tabOrder from the returned record.
    return pending;
}

void Builder::alignChildren(QWidget *parent, const QList<Aligned> &aligned)
{
    // The free area starts as the parent's whole rectangle and shrinks with each edge-aligned
    // child, in skin order.
    QRect free = parent->rect();
    for (const Aligned &entry : aligned) {
        QWidget *w = entry.widget;
        const QString &align = entry.align;
        if (align == QLatin1StringView("alTop")) {
            w->setGeometry(free.left(), free.top(), free.width(), w->height());
            // In a 400x300 parent, an alTop child 30 high gets (0,0,400,30) and the free area then
            // starts at y 30.
            free.setTop(free.top() + w->height());
        } else if (align == QLatin1StringView("alBottom")) {
            // QRect::bottom() is top+height−1: with free bottom 299 and height 20 the child goes
            // to y 280, and the free bottom becomes 279.
            w->setGeometry(free.left(), free.bottom() + 1 - w->height(), free.width(), w->height());
            free.setBottom(free.bottom() - w->height());
        } else if (align == QLatin1StringView("alLeft")) {
            w->setGeometry(free.left(), free.top(), w->width(), free.height());
            free.setLeft(free.left() + w->width());
        } else if (align == QLatin1StringView("alRight")) {
            w->setGeometry(free.right() + 1 - w->width(), free.top(), w->width(), free.height());
            free.setRight(free.right() - w->width());
        } else if (align == QLatin1StringView("alClient")) {
            // alClient fills what is left without shrinking it, so a later alClient child gets the
            // same rectangle.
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
            // The object and all its children are skipped; its class name is kept for the result.
            m_result.problems << QStringLiteral("%1; skipped").arg(error.message());
            m_result.unknownClasses << error.className();
            continue;
        }
        m_result.controls.append(SkinControl{child.className, child.name, widget});
        // FindControlClass cannot return nullptr here because CreateControl has just found the
        // same name.
        const Pending pending = applyObject(child, widget, FindControlClass(child.className)->apply, false);
        // alNone is ignored; an alignment outside the five simple ones is reported and the control
        // keeps its own geometry.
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
        // The child's own geometry is set before its children are built, so their alignment uses
        // its final rectangle.
        buildChildren(child, widget);
    }
    // Alignment waits until all siblings exist, since each one's place depends on those before it.
    alignChildren(parent, aligned);
    // stable_sort keeps skin order among siblings with the same TabOrder value.
    std::stable_sort(tabOrder.begin(), tabOrder.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // Chaining consecutive pairs puts the siblings into the focus chain in ascending TabOrder.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
}

} // namespace

// Case-insensitive; with duplicate component names the first control created wins.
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
    // The root object is the form itself.
    builder.applyObject(root, form, &TuCustomForm::applySkinProperty, true);
    // Qt 6.4 does not move a widget that directly follows its window in the focus chain; a
    // placeholder holds that place while the skin's tab order is applied.
    auto placeholder = std::make_unique<QWidget>(form);
    placeholder->setFocusPolicy(Qt::StrongFocus);
    builder.buildChildren(root, form);
    // The placeholder is deleted here when its unique_ptr goes out of scope, after the tab order
    // is in place.
    return result;
}

qint64 SkinTag(const QWidget *control)
{
    // A control whose tag was never set has no such property, and toLongLong gives 0 for it.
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
