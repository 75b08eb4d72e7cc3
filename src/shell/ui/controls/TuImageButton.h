#pragma once

#include <QAbstractButton>
#include <QImage>

#include <array>
#include <functional>

namespace zel {

class IuApplication;
class SkinProperty;
enum class SkinOutcome;

// Button drawn from pictures for its normal, hover, pressed and disabled states; the root of
// the button family. A click first runs the attached OnClick, then the class's own action,
// which reaches the launcher through the form's IuApplication.
class TuImageButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class PictureState { Normal, Hot, Down, Disabled };

    explicit TuImageButton(QWidget *parent = nullptr);

    // Takes the skin's pictures (Picture.Data, PictureHot.Data, PictureDown.Data,
    // PictureDisabled.Data) and Caption; Unknown for any other property.
    static SkinOutcome applySkinProperty(TuImageButton *button, const SkinProperty &property);

    void setPicture(PictureState state, const QImage &picture);
    QImage picture(PictureState state) const;
    // The picture drawn in the button's current state (falls back to the normal picture).
    QImage currentPicture() const;

    // Runs before the button's own action.
    void setOnClick(std::function<void()> handler) { m_onClick = std::move(handler); }

    QSize sizeHint() const override;

Q_SIGNALS:
    // The action raised an error; the button is usable again.
    void actionFailed(const QString &message);

protected:
    // The launcher action of the class; the base class has none.
    virtual void action() {}
    // The launcher interface of the button's form, nullptr without one.
    IuApplication *application() const;
    // Runs the call with the button disabled, enabling it again afterwards in every case.
    void runDisabled(const std::function<void()> &call);

    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void onClicked();

    std::array<QImage, 4> m_pictures;
    std::function<void()> m_onClick;
};

enum class TuURLKind { ukCustom, ukHomePage, ukPayPage, ukContactPage };

class TuURLButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

    // URL and URLKind beside the button's own.
    static SkinOutcome applySkinProperty(TuURLButton *button, const SkinProperty &property);

    void setURL(const QString &url) { m_url = url; }
    QString URL() const { return m_url; }
    void setURLKind(TuURLKind kind) { m_kind = kind; }
    TuURLKind URLKind() const { return m_kind; }

protected:
    void action() override;

private:
    QString m_url;
    TuURLKind m_kind = TuURLKind::ukCustom;
};

class TuStartBtton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void action() override;
};

class TuMinimizeButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void action() override;
};

class TuCloseButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void action() override;
};

class TuConfigButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void action() override;
};

class TuRegisterButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void action() override;
};

class TuChangePassButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void action() override;
};

class TuGetBackPassButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void action() override;
};

class TuRepairButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void action() override;
};

class TuPhoneRepairButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void action() override;
};

class TuResolutionButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void action() override;
};

// No action of its own: the window attaches the handler that forgets the current account.
class TuDwonDropButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;
};

} // namespace zel
