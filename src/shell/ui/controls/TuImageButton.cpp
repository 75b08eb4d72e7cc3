/*
 * Picture buttons, and the launcher buttons built on them, whose click runs an optional handler
 * and then a virtual action. The drawn picture follows the button's state (disabled, pressed,
 * hovered), falls back to the normal picture, and is repainted when the mouse enters or leaves.
 * Each action looks up the IuApplication of the button's outermost form and calls one launcher
 * function. runDisabled keeps a button disabled while its call runs. Exceptions from the handler
 * or the action are caught in onClicked, logged and signalled.
 */
#include "shell/ui/controls/TuImageButton.h"

#include "core/Log.h"
#include "shell/IuApplication.h"
#include "shell/ui/SkinValues.h"
#include "shell/ui/controls/TuForm.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>

#include <exception>

namespace zel {

TuImageButton::TuImageButton(QWidget *parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &TuImageButton::onClicked);
}

SkinOutcome TuImageButton::applySkinProperty(TuImageButton *button, const SkinProperty &property)
{
    static constexpr std::array<std::pair<const char *, PictureState>, 4> pictures = {{
        {"Picture.Data", PictureState::Normal},
        {"PictureHot.Data", PictureState::Hot},
        {"PictureDown.Data", PictureState::Down},
        {"PictureDisabled.Data", PictureState::Disabled},
    }};
    // Each picture property name maps to one state slot, and the first match returns.
    for (const auto &[name, state] : pictures) {
        if (property.is(name)) {
            return ApplyValue(property.picture(),
                              [&](const QImage &picture) { button->setPicture(state, picture); });
        }
    }
    if (property.is("Caption"))
        return ApplyValue(property.text(), [button](const QString &text) { button->setText(text); });
    return SkinOutcome::Unknown;
}

void TuImageButton::setPicture(PictureState state, const QImage &picture)
{
    m_pictures[size_t(state)] = picture;
    update();
}

QImage TuImageButton::picture(PictureState state) const
{
    return m_pictures[size_t(state)];
}

QImage TuImageButton::currentPicture() const
{
    auto pick = [this](PictureState state) { return m_pictures[size_t(state)]; };
    QImage chosen;
    // The priority is disabled, then pressed, then hovered. A state without its own picture shows
    // the normal one; for example, hovering with no Hot picture draws Normal.
    if (!isEnabled())
        chosen = pick(PictureState::Disabled);
    else if (isDown())
        chosen = pick(PictureState::Down);
    else if (underMouse())
        chosen = pick(PictureState::Hot);
    return chosen.isNull() ? pick(PictureState::Normal) : chosen;
}

QSize TuImageButton::sizeHint() const
{
    const QImage normal = picture(PictureState::Normal);
    // Without a normal picture the button asks for 75x25.
    return normal.isNull() ? QSize(75, 25) : normal.deviceIndependentSize().toSize();
}

IuApplication *TuImageButton::application() const
{
    const TuCustomForm *form = TuCustomForm::formOf(this);
    return form ? form->application() : nullptr;
}

void TuImageButton::runDisabled(const std::function<void()> &call)
{
    // The QPointer becomes null if the call destroys the button, so the guard below never touches
    // a deleted widget.
    QPointer<TuImageButton> self(this);
    setEnabled(false);
    // Re-enabling lives in a destructor so that it also runs when the call throws; the exception
    // then goes on to onClicked's catch.
    struct Reenable {
        QPointer<TuImageButton> &button;
        ~Reenable()
        {
            if (button)
                button->setEnabled(true);
        }
    } reenable{self};
    call();
}

void TuImageButton::onClicked()
{
    QPointer<TuImageButton> self(this);
    // An error must not unwind through the event loop: it is logged and reported instead.
    try {
        if (m_onClick)
            m_onClick();
        // The handler may delete the button, so the action runs only if the button still exists.
        if (self)
            action();
    } catch (const std::exception &error) {
        const QString message = QString::fromLocal8Bit(error.what());
        // Logged as the object name followed by the message.
        WriteLog(QStringLiteral("%1: %2").arg(objectName(), message));
        if (self)
            Q_EMIT actionFailed(message);
    }
}

void TuImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QImage image = currentPicture();
    if (!image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is scaled to fill the whole button, and the caption is drawn centred on top
        // in the ButtonText color.
        painter.drawImage(rect(), image);
    }
    if (!text().isEmpty()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
}

void TuImageButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // The repaint lets currentPicture switch between the hot and normal pictures as the mouse
    // enters and leaves.
    update();
}

void TuImageButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

SkinOutcome TuURLButton::applySkinProperty(TuURLButton *button, const SkinProperty &property)
{
    if (property.is("URL"))
        return ApplyValue(property.text(), [button](const QString &url) { button->setURL(url); });
    if (property.is("URLKind")) {
        static const QStringList kinds = {QStringLiteral("ukCustom"), QStringLiteral("ukHomePage"),
                                          QStringLiteral("ukPayPage"), QStringLiteral("ukContactPage")};
        const std::optional<QString> ident = property.ident();
        // The identifier's index in this list becomes the enum value, so the list order must match
        // TuURLKind. Matching is case-sensitive, and anything else is BadValue.
        const qsizetype kind = ident ? kinds.indexOf(*ident) : -1;
        if (kind < 0)
            return SkinOutcome::BadValue;
        button->setURLKind(TuURLKind(kind));
        return SkinOutcome::Applied;
    }
    // Other names go to the base class, which handles the pictures and Caption.
    return TuImageButton::applySkinProperty(button, property);
}

void TuURLButton::action()
{
    // Opens URL() with the button disabled until OpenURL returns.
    runDisabled([this] {
        if (IuApplication *app = application())
            app->OpenURL(URL());
    });
}

void TuStartBtton::action()
{
    runDisabled([this] {
        if (IuApplication *app = application())
            app->StartGame();
    });
}

void TuMinimizeButton::action()
{
    // Minimizes every visible top-level widget of the application, not only this form's window.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible())
            top->showMinimized();
    }
}

void TuCloseButton::action()
{
    // Without a launcher interface the form is closed instead.
    if (IuApplication *app = application())
        app->CloseLauncher();
    else if (TuCustomForm *form = TuCustomForm::formOf(this))
        form->close();
}

void TuConfigButton::action()
{
    // This button and the ones below do nothing when the form has no launcher interface.
    if (IuApplication *app = application())
        app->ShowGameSetting();
}

void TuRegisterButton::action()
{
    if (IuApplication *app = application())
        app->ShowRegister();
}

void TuChangePassButton::action()
{
    if (IuApplication *app = application())
        app->ShowChangePassword();
}

void TuGetBackPassButton::action()
{
    if (IuApplication *app = application())
        app->ShowGetBackPassword();
}

void TuRepairButton::action()
{
    if (IuApplication *app = application())
        app->RepairClient();
}

void TuPhoneRepairButton::action()
{
    if (IuApplication *app = application())
        app->ShowPhoneRegister();
}

void TuResolutionButton::action()
{
    if (IuApplication *app = application())
        app->ToggleResolutionList();
}

} // namespace zel
