#pragma once

#include <QComboBox>
#include <QImage>

namespace zel {

class SkinProperty;
enum class SkinOutcome;

// Server combo box.
class TuServerCombobox : public QComboBox {
    Q_OBJECT
public:
    explicit TuServerCombobox(QWidget *parent = nullptr);

    // Takes Text, Color, Items.Strings and ItemIndex; Unknown for any other property.
    static SkinOutcome applySkinProperty(TuServerCombobox *combo, const SkinProperty &property);
};

// Combo box that, with the 3-D look off, paints a thin blue outline and its own drop-button
// picture over the standard drawing.
class DropButtonCombobox : public QComboBox {
    Q_OBJECT
public:
    explicit DropButtonCombobox(QWidget *parent = nullptr);

    // ButtonPicture.Data and Ctl3D beside what every combo box takes (as TuServerCombobox).
    static SkinOutcome applySkinProperty(DropButtonCombobox *combo, const SkinProperty &property);

    void setButtonPicture(const QImage &picture);
    QImage buttonPicture() const { return m_buttonPicture; }

    void setCtl3D(bool on);
    bool ctl3D() const { return m_ctl3D; }

    // Where the drop-button picture is drawn.
    QRect buttonPictureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_buttonPicture;
    bool m_ctl3D = true;
};

class TuResolutionCombobox : public DropButtonCombobox {
    Q_OBJECT
public:
    using DropButtonCombobox::DropButtonCombobox;
};

class TuXnCombobox : public DropButtonCombobox {
    Q_OBJECT
public:
    using DropButtonCombobox::DropButtonCombobox;
};

// Editable account box; Enter inserts nothing.
class TuCombobox : public DropButtonCombobox {
    Q_OBJECT
public:
    explicit TuCombobox(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace zel
