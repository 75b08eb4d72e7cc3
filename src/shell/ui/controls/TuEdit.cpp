/*
 * Line edits that paint a hint over themselves while empty and unfocused, keep their text
 * vertically centred through a top text margin, and ignore Enter; account and password variants
 * come with preset hints. applySkinProperty maps skin property names onto the setters, and each
 * setter stores its value and repaints. SetCenter is rerun from the constructor, setCtl3D, resize
 * and font or parent changes, because the margin depends on both the height and the font. The hint
 * is painted after the base paint, in its own font and color.
 */
#include "shell/ui/controls/TuEdit.h"

#include "shell/ui/SkinValues.h"
#include "shell/ui/controls/SkinFonts.h"

#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>

namespace zel {

namespace {

// Echoes "*" whatever the platform's own password character is.
class StarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

// The hint font and light grey hint color are the defaults until a skin sets HelpTextFont.
TuEdit::TuEdit(QWidget *parent)
    : QLineEdit(parent), FHelpTextFont(SkinFont(QStringLiteral("宋体"), 9)), m_helpTextColor(0xC0, 0xC0, 0xC0)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetCenter();
}

SkinOutcome TuEdit::applySkinProperty(TuEdit *edit, const SkinProperty &property)
{
    if (property.is("Text"))
        return ApplyValue(property.text(), [edit](const QString &text) { edit->setText(text); });
    if (property.is("Color")) {
        return ApplyBackground(property, [edit](const QColor &color) {
            SetPaletteColors(edit, {QPalette::Base, QPalette::Window, QPalette::Button}, color);
        });
    }
    if (property.is("Ctl3D"))
        return ApplyValue(property.flag(), [edit](bool on) { edit->setCtl3D(on); });
    if (property.is("BorderStyle")) {
        return ApplyValue(property.ident(), [edit](const QString &style) {
            edit->setFrame(style.compare(QLatin1StringView("bsNone"), Qt::CaseInsensitive) != 0);
        });
    }
    if (property.is("HelpText"))
        return ApplyValue(property.text(), [edit](const QString &text) { edit->SetHelpText(text); });
    if (property.is("MaxLength")) {
        // 0 means no limit.
        return ApplyValue(property.number(), [edit](qint64 length) {
            // Zero, negative and too large values all fall back to 32767: 0 gives 32767, 100 gives
            // 100, and 40000 gives 32767.
            edit->setMaxLength(length > 0 && length < 32767 ? int(length) : 32767);
        });
    }
    if (!property.startsWith("HelpTextFont."))
        return SkinOutcome::Unknown;
    SkinFontParts &wanted =
        property.pendingFont(QStringLiteral("HelpTextFont"), [edit](const SkinFontParts &parts) {
            edit->SetHelpTextFont(parts.mergedInto(edit->helpTextFont()));
            if (parts.color && parts.color->isValid())
                edit->setHelpTextColor(*parts.color);
        });
    // The name minus its 13-character prefix is passed on, so HelpTextFont.Size arrives as Size.
    // The parts collect there, and the callback merges them into the current hint font; it sets
    // the color only when a valid one was given.
    return wanted.read(property.name().mid(13), property.value());
}

void TuEdit::SetHelpText(const QString &text)
{
    // Only an empty default takes the text, so the first non-empty hint ever set is kept.
    if (FHelpTextDef.isEmpty())
        FHelpTextDef = text;
    FHelpText = text;
    if (this->text().isEmpty() && text.isEmpty())
        clear();
    update();
}

void TuEdit::SetHelpTextFont(const QFont &font)
{
    FHelpTextFont = font;
    update();
}

void TuEdit::setHelpTextColor(const QColor &color)
{
    m_helpTextColor = color;
    update();
}

void TuEdit::setCtl3D(bool on)
{
    m_ctl3D = on;
    SetCenter();
}

void TuEdit::SetCenter()
{
    const int textHeight = fontMetrics().height();
    const int margin = m_ctl3D ? 8 : 6;
    // Only a top margin is set, and it is never negative. Height 25 and font height 13 with the
    // 3-D margin 8 give (25-13-8)/2 = 2; without the 3-D look the result is (25-13-6)/2 = 3.
    setTextMargins(0, qMax(0, (height() - textHeight - margin) / 2), 0, 0);
}

void TuEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    // The hint is drawn only when the edit is unfocused, holds no text and has a hint.
    if (hasFocus() || !text().isEmpty() || FHelpText.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(FHelpTextFont);
    painter.setPen(m_helpTextColor);
    const QFontMetrics metrics(FHelpTextFont);
    // Centres the hint box and lifts it 2 pixels; drawText takes a baseline, hence the added
    // ascent. Height 25 and font height 13 give y = 6 - 2 = 4.
    const int y = (height() - metrics.height()) / 2 - 2;
    painter.drawText(5, y + metrics.ascent(), FHelpText);
}

void TuEdit::keyPressEvent(QKeyEvent *event)
{
    // Accepting without calling the base keeps QLineEdit from emitting returnPressed and stops the
    // key from reaching the parent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TuEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    SetCenter();
}

void TuEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ParentChange)
        SetCenter();
}

TuIDEdit::TuIDEdit(QWidget *parent) : TuEdit(parent)
{
    FHelpText = QStringLiteral(" 用户名/邮箱/手机号");
}

TuPWEdit::TuPWEdit(QWidget *parent) : TuEdit(parent)
{
    // QWidget::setStyle does not take ownership, so the style is parented to the edit and is
    // deleted with it.
    auto *style = new StarPasswordStyle;
    style->setParent(this);
    setStyle(style);
    setEchoMode(QLineEdit::Password);
    FHelpText = QStringLiteral("请输入密码");
}

} // namespace zel
